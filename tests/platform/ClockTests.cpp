// Tests of the local clock and the tick count, real and fixed by a test.
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

namespace {

std::string Text(const platform::LocalTime& t) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

std::string Text(const std::tm& t) {
    return Text(platform::LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

TEST(Clock, FixedTimeIsReturnedByEveryGetterUntilCleared) {
    platform::SetClockForTesting(platform::LocalTime{2024, 2, 29, 23, 59, 58});
    EXPECT_EQ(Text(platform::Now()), "2024-02-29 23:59:58");
    EXPECT_EQ(platform::CurrentYear(), 2024);
    EXPECT_EQ(platform::CurrentMonth(), 2);
    EXPECT_EQ(platform::CurrentDay(), 29);
    EXPECT_EQ(platform::CurrentHour(), 23);
    EXPECT_EQ(platform::CurrentMinute(), 59);
    platform::SetClockForTesting(std::nullopt);
    // The real clock again: the local time of now (read twice around it, in case a second ends).
    std::time_t before = std::time(nullptr);
    const std::string now = Text(platform::Now());
    std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    EXPECT_TRUE(now == Text(a) || now == Text(b)) << now;
}

// The real clock is the local time of the current TZ, which is read afresh at every call.
TEST(Clock, RealTimeFollowsTimeZone) {
    platform::SetClockForTesting(std::nullopt);
    struct Row {
        const char* tz;
        long offsetSeconds;  // east of UTC
    };
    const Row rows[] = {{"UTC", 0}, {"XXX-5", 5 * 3600}, {"YYY+3:30", -(3 * 3600 + 1800)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tz);
        testsupport::ScopedEnv tz("TZ", std::string(row.tz));
        // Retry when a second boundary falls between the two readings.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::time_t before = std::time(nullptr) + row.offsetSeconds;
            platform::LocalTime now = platform::Now();
            std::time_t after = std::time(nullptr) + row.offsetSeconds;
            if (before != after) continue;
            std::tm expected{};
            gmtime_r(&before, &expected);
            EXPECT_EQ(Text(now), Text(expected));
            break;
        }
    }
}

// A held clock gives its one reading to every getter, across midnight and a change of zone, until
// the outermost hold goes.
TEST(HeldClock, EveryReadWhileItLivesGivesItsOneReading) {
    platform::SetClockForTesting(platform::LocalTime{2024, 12, 31, 23, 59, 59});
    {
        const platform::HeldClock held;
        platform::SetClockForTesting(platform::LocalTime{2025, 1, 1, 0, 0, 0});
        EXPECT_EQ(Text(platform::Now()), "2024-12-31 23:59:59");
        {
            const platform::HeldClock inner;
            EXPECT_EQ(platform::CurrentYear(), 2024);
        }
        EXPECT_EQ(platform::CurrentDay(), 31) << "the outer hold still lives";
        std::string other;
        std::thread([&other] { other = Text(platform::Now()); }).join();
        EXPECT_EQ(other, "2025-01-01 00:00:00") << "another thread reads the clock";
    }
    EXPECT_EQ(Text(platform::Now()), "2025-01-01 00:00:00");
    platform::SetClockForTesting(std::nullopt);
    const platform::HeldClock held;
    testsupport::ScopedEnv tz("TZ", std::string("XXX-5"));
    const platform::LocalTime first = platform::Now();
    testsupport::ScopedEnv other("TZ", std::string("YYY+3"));
    EXPECT_EQ(Text(platform::Now()), Text(first)) << "the zone is read once too";
}

TEST(TickCount, CountsMillisecondsAndCanBeFixed) {
    platform::SetTickCountForTesting(std::nullopt);
    std::uint32_t start = platform::TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::uint32_t elapsed = platform::TickCount() - start;  // wraps like the count itself
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);

    platform::SetTickCountForTesting(0xFFFFFFF0u);
    EXPECT_EQ(platform::TickCount(), 0xFFFFFFF0u);
    platform::SetTickCountForTesting(std::nullopt);
    EXPECT_NE(platform::TickCount(), 0xFFFFFFF0u);
}

}  // namespace
