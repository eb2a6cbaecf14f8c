// The local clock and the millisecond tick count, read from the system unless a test fixed them.
#include "platform/Clock.h"

#include "platform/ProcessState.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::mutex overrideMutex;
std::optional<LocalTime> fixedTime;
std::optional<std::uint32_t> fixedTicks;

std::string Fixed(const std::optional<LocalTime>& t) {
    if (!t) return "real";
    return std::to_string(t->year) + "-" + std::to_string(t->month) + "-" + std::to_string(t->day) + " " +
           std::to_string(t->hour) + ":" + std::to_string(t->minute) + ":" + std::to_string(t->second);
}

const ProcessStateReset clockSeamReset(
    "clock",
    [] {
        std::lock_guard<std::mutex> guard(overrideMutex);
        fixedTime.reset();
        fixedTicks.reset();
    },
    [] {
        std::lock_guard<std::mutex> guard(overrideMutex);
        return "time " + Fixed(fixedTime) + ", ticks " + (fixedTicks ? std::to_string(*fixedTicks) : "real");
    });

std::uint64_t MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// localtime_r need not notice a new time zone, and tzset looks at the zone files each time it
// runs, which is far too slow for a clock read many times per list line. So the zone is set up
// again only when TZ has another value than last time, or once a minute (a changed system
// zone); and the broken-down time of the current second is kept until the second changes.
std::mutex zoneMutex;
std::optional<std::string> zoneTz;
bool zoneSet = false;
std::uint64_t zoneSetAt = 0;
bool secondKept = false;
std::time_t keptSecond = 0;
LocalTime keptTime;

LocalTime RealNow() {
    std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> guard(zoneMutex);
    const char* tz = std::getenv("TZ");
    std::optional<std::string> current = tz ? std::optional<std::string>(tz) : std::nullopt;
    std::uint64_t ticks = MonotonicMilliseconds();
    if (!zoneSet || current != zoneTz || ticks - zoneSetAt >= 60000) {
        tzset();
        zoneTz = std::move(current);
        zoneSet = true;
        zoneSetAt = ticks;
        secondKept = false;
    }
    if (secondKept && now == keptSecond) return keptTime;

    std::tm parts{};
    LocalTime result;
    if (localtime_r(&now, &parts) == nullptr) return result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    // A leap second (60) is shown as the last second of its minute.
    result.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
    secondKept = true;
    keptSecond = now;
    keptTime = result;
    return result;
}

// The reading of the live HeldClocks of this thread, and how many there are.
thread_local int holdDepth = 0;
thread_local LocalTime heldTime;

LocalTime ReadNow() {
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (fixedTime) return *fixedTime;
    }
    return RealNow();
}

}  // namespace

LocalTime Now() { return holdDepth > 0 ? heldTime : ReadNow(); }

HeldClock::HeldClock() {
    if (holdDepth == 0) heldTime = ReadNow();
    ++holdDepth;
}

HeldClock::~HeldClock() { --holdDepth; }

int CurrentYear() { return Now().year; }
int CurrentMonth() { return Now().month; }
int CurrentDay() { return Now().day; }
int CurrentHour() { return Now().hour; }
int CurrentMinute() { return Now().minute; }

std::uint32_t TickCount() {
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (fixedTicks) return *fixedTicks;
    }
    // Unsigned arithmetic wraps the count every 2^32 ms (about 49.7 days), as callers expect.
    return static_cast<std::uint32_t>(MonotonicMilliseconds());
}

void SetClockForTesting(std::optional<LocalTime> fixed) {
    std::lock_guard<std::mutex> guard(overrideMutex);
    fixedTime = fixed;
}

void SetTickCountForTesting(std::optional<std::uint32_t> fixed) {
    std::lock_guard<std::mutex> guard(overrideMutex);
    fixedTicks = fixed;
}

}  // namespace platform
