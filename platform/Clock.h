// The local clock and the millisecond tick count, each with an override for tests.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct LocalTime {
    int year = 0;    // four digits
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
};

// The local date and time, read afresh on every call (or the test override), unless a
// HeldClock lives in this thread.
LocalTime Now();

// While one lives, the clock is read once: Now() and everything over it (the current year,
// today) give the reading taken when the outermost HeldClock of this thread was made, until it
// goes. A computation over many dates, a list build, so reads the clock and the time zone once
// and sees one today from start to end, also when it runs across midnight.
class HeldClock {
public:
    HeldClock();
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
};

int CurrentYear();
int CurrentMonth();
int CurrentDay();
int CurrentHour();
int CurrentMinute();

// Milliseconds since an arbitrary start, as a wrapping 32-bit count (or the test override).
std::uint32_t TickCount();

// Test overrides: a fixed local time / tick count for this process; nullopt returns to the real clock.
void SetClockForTesting(std::optional<LocalTime> fixed);
void SetTickCountForTesting(std::optional<std::uint32_t> fixed);

}  // namespace platform
