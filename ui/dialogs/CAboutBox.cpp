// The About box (template 100) and the figures of this system that it shows.
#include "ui/dialogs/CAboutBox.h"

#include "platform/windowing/Resources.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/statvfs.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__aarch64__) || defined(__arm__)
#include <sys/auxv.h>
#endif

namespace knot {
namespace {

// The About box's strings.
constexpr int UnavailableString = 1008;
constexpr int DiskFormatString = 1009;
constexpr int NoCoprocessorString = 1010;
constexpr int CoprocessorString = 1011;
constexpr int MemoryFormatString = 1012;
constexpr int PercentFormatString = 1013;

// The format string must take exactly one unsigned long, which is why the quotient is cast. The
// division drops the remainder, so 2047 bytes come out as 1.
std::string FormatKb(int formatId, std::uint64_t bytes) {
    char text[96];
    std::snprintf(text, sizeof text, res::LoadString(formatId).c_str(),
                  static_cast<unsigned long>(bytes / 1024));
    return text;
}

// The value of a "Name:   1234 kB" line of /proc/meminfo, in bytes.
std::optional<std::uint64_t> MeminfoField(std::string_view meminfo, std::string_view name) {
    std::size_t at = 0;
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        // Moved on before the line is tested, so that the continue below cannot loop on the same
        // line. After a last line without a newline it lands past the end and stops the loop.
        at = end + 1;
        // The length test comes first so that the character after the name can be read. Requiring
        // the colon there keeps a name from matching a longer field that merely begins with it.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
            continue;
        std::string_view rest = line.substr(name.size() + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            std::uint64_t next = value * 10 + static_cast<std::uint64_t>(rest[digits] - '0');
            // Unsigned arithmetic wraps, and dividing back exposes it: for 18446744073709551616
            // the last step wraps to 0, and 0 / 10 differs from the 1844674407370955161 held
            // before.
            if (next / 10 != value) return std::nullopt;  // no kernel reports that much
            value = next;
            ++digits;
        }
        // The first line with the name decides: without a number there, later lines are not
        // searched.
        if (digits == 0) return std::nullopt;
        rest.remove_prefix(digits);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        // The kernel gives these fields in kB (units of 1024 bytes).
        std::uint64_t scale = rest.substr(0, 2) == "kB" ? 1024 : 1;
        if (value > UINT64_MAX / scale) return std::nullopt;
        // "1234 kB" gives 1234 * 1024 = 1263616.
        return value * scale;
    }
    return std::nullopt;
}

// A file that cannot be opened gives an empty text, in which MeminfoField finds nothing. The
// stream is read to its end because files under /proc report a size of 0.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Files this process has open, from /proc/self/fd (the directory listing's own descriptor is
// not counted).
std::optional<std::uint64_t> OpenFileCount() {
    std::error_code ec;
    std::filesystem::directory_iterator it("/proc/self/fd", ec);
    if (ec) return std::nullopt;
    std::uint64_t count = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        ++count;
    }
    // The count is unsigned, so taking one from 0 would wrap to a huge number.
    return count > 0 ? count - 1 : 0;
}

}  // namespace

std::optional<std::uint64_t> MeminfoAvailableBytes(std::string_view meminfo) {
    // MemFree is also the fallback when the MemAvailable line is there but its value cannot be
    // read.
    if (auto available = MeminfoField(meminfo, "MemAvailable")) return available;
    return MeminfoField(meminfo, "MemFree");
}

std::optional<unsigned> FreePercent(std::optional<std::uint64_t> limit, std::uint64_t inUse) {
    if (!limit || *limit == 0) return std::nullopt;
    // A process can have more files open than its soft limit, because the limit can be lowered
    // afterwards. The test also keeps the subtraction below from wrapping.
    if (inUse >= *limit) return 0u;
    // With a limit of 1024 and 10 in use, 1014 are free and 101400 / 1024 gives 99.
    const std::uint64_t free = *limit - inUse;
    // In 128 bits the product cannot overflow, whatever the limit.
    return static_cast<unsigned>(static_cast<unsigned __int128>(free) * 100 / *limit);
}

bool HasMathsCoprocessor() {
#if defined(__x86_64__) || defined(__i386__)
    // CPUID leaf 1, EDX bit 0: the processor has an on-chip floating-point unit.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Zero means the processor does not offer leaf 1, so the registers were not filled.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & 1u) != 0;
#elif defined(__aarch64__)
    return (getauxval(AT_HWCAP) & (1ul << 0)) != 0;  // HWCAP_FP
#elif defined(__arm__)
    return (getauxval(AT_HWCAP) & (1ul << 6)) != 0;  // HWCAP_VFP
#elif defined(__SOFTFP__) || defined(__riscv_float_abi_soft)
    return false;
#else
    return true;  // built for hardware floating point: the program would not run without it
#endif
}

std::optional<std::uint64_t> FreeDiskBytes(const std::string& directory) {
    struct statvfs info {};
    if (statvfs(directory.c_str(), &info) != 0) return std::nullopt;
    // statvfs counts its blocks in units of f_frsize; f_bsize stands in where that is reported as
    // 0.
    const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    const std::uint64_t blocks = info.f_bavail;
    // A product too large for 64 bits is held at the maximum instead of wrapping to a small
    // figure.
    if (unit != 0 && blocks > UINT64_MAX / unit) return UINT64_MAX;
    return blocks * unit;
}

// Each figure is read independently, so one that fails stays empty without holding back the
// others.
SystemFigures ReadSystemFigures() {
    SystemFigures figures;
    figures.freeMemoryBytes = MeminfoAvailableBytes(ReadWholeFile("/proc/meminfo"));
    struct rlimit files {};
    // Without a finite limit there is no share to work out, so the percentage stays unset and its
    // line reads as unavailable.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        if (auto open = OpenFileCount())
            figures.freeResourcePercent = FreePercent(static_cast<std::uint64_t>(files.rlim_cur), *open);
    }
    figures.mathsCoprocessor = HasMathsCoprocessor();
    figures.freeDiskBytes = FreeDiskBytes(".");
    return figures;
}

AboutLines FormatAboutLines(const SystemFigures& figures) {
    AboutLines lines;
    const std::string unavailable = res::LoadString(UnavailableString);
    lines.memory = figures.freeMemoryBytes ? FormatKb(MemoryFormatString, *figures.freeMemoryBytes) : unavailable;
    if (figures.freeResourcePercent) {
        char text[64];
        std::snprintf(text, sizeof text, res::LoadString(PercentFormatString).c_str(), *figures.freeResourcePercent);
        lines.resources = text;
    } else {
        lines.resources = unavailable;
    }
    lines.coprocessor = res::LoadString(figures.mathsCoprocessor ? CoprocessorString : NoCoprocessorString);
    lines.disk = figures.freeDiskBytes ? FormatKb(DiskFormatString, *figures.freeDiskBytes) : unavailable;
    return lines;
}

CAboutBox::CAboutBox() : fw::Dialog(AboutTemplate, nullptr) {}

bool CAboutBox::OnInitDialog() {
    fw::Dialog::OnInitDialog();
    icon_.Attach(*this, LargeIconControl);
    icon_.SizeToContent();

    // Figures set beforehand take the place of the system's. Otherwise they are read once here and
    // do not change while the box is open.
    const AboutLines lines = FormatAboutLines(figures_ ? *figures_ : ReadSystemFigures());
    GetControl(aboutctl::Memory).SetText(lines.memory);
    GetControl(aboutctl::Resources).SetText(lines.resources);
    GetControl(aboutctl::Coprocessor).SetText(lines.coprocessor);
    GetControl(aboutctl::Disk).SetText(lines.disk);

    CenterWindow();
    return true;
}

void CAboutBox::OnDrawItem(fw::DrawItemInfo& item) {
    if (item.controlId == icon_.ControlId()) icon_.Draw(item);
}

}  // namespace knot
