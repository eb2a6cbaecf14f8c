// The local clock and the millisecond tick count, read from the system unless a test fixed them.
#include "platform/Clock.h"

#include <ctime>
#include <mutex>

namespace platform {
namespace {

std::mutex overrideMutex;
std::optional<LocalTime> fixedTime;
std::optional<std::uint32_t> fixedTicks;

LocalTime RealNow() {
    std::time_t now = std::time(nullptr);
    // tzset on every call so that a change of TZ is seen at once, as localtime_r need not do it.
    tzset();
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
    return result;
}

}  // namespace

LocalTime Now() {
    {
        std::lock_guard<std::mutex> guard(overrideMutex);
        if (fixedTime) return *fixedTime;
    }
    return RealNow();
}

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
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Unsigned arithmetic wraps the count every 2^32 ms (about 49.7 days), as callers expect.
    std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                       static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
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
