// The About box: name, version, the large icon and four lines about the free resources of this system.
#pragma once

#include "framework/Dialog.h"
#include "resources/DialogIds.h"
#include "ui/CLargeIcon.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace knot {

// The figures behind the four lines; nullopt where this system gives none.
struct SystemFigures {
    std::optional<std::uint64_t> freeMemoryBytes;   // memory available to new programs
    std::optional<unsigned> freeResourcePercent;    // share of the open-file limit still free
    bool mathsCoprocessor = false;
    std::optional<std::uint64_t> freeDiskBytes;     // free space of the current directory's file system
};

// The figures of this system now: MemAvailable of /proc/meminfo; the open files of this process
// (/proc/self/fd) against its soft RLIMIT_NOFILE; the processor's floating-point unit; statvfs
// of the current directory (the space an unprivileged user may still fill).
SystemFigures ReadSystemFigures();

// The pieces, each from its own input.
// The available memory of a /proc/meminfo text in bytes: MemAvailable, or MemFree when the
// kernel is too old to report MemAvailable; nullopt when neither is there.
std::optional<std::uint64_t> MeminfoAvailableBytes(std::string_view meminfo);
// The percentage of limit that inUse leaves free, rounded down; nullopt for a limit of 0 or an
// unlimited one (std::nullopt passed as limit).
std::optional<unsigned> FreePercent(std::optional<std::uint64_t> limit, std::uint64_t inUse);
bool HasMathsCoprocessor();
std::optional<std::uint64_t> FreeDiskBytes(const std::string& directory);

// The four texts as the About box shows them (strings 1008..1013): "%lu KB Free" with bytes
// divided by 1024 and truncated, "%u%% Free", "Present" or "Not present", and "Unavailable"
// where a figure is missing.
struct AboutLines {
    std::string memory;
    std::string resources;
    std::string coprocessor;
    std::string disk;
};
AboutLines FormatAboutLines(const SystemFigures& figures);

// Template 100, run modally by the application object; closed with OK.
class CAboutBox : public fw::Dialog {
public:
    CAboutBox();
    bool OnInitDialog() override;
    void OnDrawItem(fw::DrawItemInfo& item) override;

    // The figures the box shows; by default this system's, read when the box opens.
    void SetFiguresForTesting(SystemFigures figures) { figures_ = figures; }

private:
    CLargeIcon icon_;
    std::optional<SystemFigures> figures_;
};

}  // namespace knot
