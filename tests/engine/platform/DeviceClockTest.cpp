#include "engine/platform/DeviceClock.hpp"

#include <gtest/gtest.h>

namespace {

using engine::DeviceClock;
using engine::LocalDateTime;

TEST(DeviceClock, ReadsADateOrAMomentAndRefusesWhatTheCalendarHasNot) {
    const struct {
        const char* text;
        std::optional<LocalDateTime> moment;
    } cases[] = {
        {"2026-12-24", LocalDateTime{2026, 12, 24, 0, 0, 0}},
        {"2030-02-28T23:59", LocalDateTime{2030, 2, 28, 23, 59, 0}},
        {"2031-07-01T00:00:05", LocalDateTime{2031, 7, 1, 0, 0, 5}},
        {"2028-02-29", LocalDateTime{2028, 2, 29, 0, 0, 0}},
        {"2000-02-29", LocalDateTime{2000, 2, 29, 0, 0, 0}},
        {"2100-02-29", std::nullopt}, // not a leap year
        {"2027-02-29", std::nullopt},
        {"2026-04-31", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2026-12-24T24:00", std::nullopt},
        {"2026-12-24T23:60", std::nullopt},
        {"2026-12-24T23:59:60", std::nullopt},
        {"2026-12-24 10:00", std::nullopt},
        {"2026-1-24", std::nullopt},
        {"+026-12-24", std::nullopt},
        {"2026-12-24T", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceClock::Parse(c.text), c.moment) << c.text;
        if (c.moment) {
            EXPECT_EQ(DeviceClock::Parse(DeviceClock::Format(*c.moment)), c.moment) << c.text;
        }
    }
    EXPECT_EQ(DeviceClock::Format({2026, 3, 5, 7, 8, 9}), "2026-03-05T07:08:09");
}

TEST(DeviceClock, AFixedMomentStandsUntilTheSystemClockIsGivenBack) {
    const LocalDateTime christmasEve{2026, 12, 24, 10, 0, 0};
    DeviceClock::Fix(christmasEve);
    EXPECT_EQ(DeviceClock::Now(), christmasEve);
    EXPECT_EQ(DeviceClock::Now(), christmasEve);
    EXPECT_EQ(DeviceClock::Fixed(), christmasEve);
    DeviceClock::Fix(std::nullopt);
    EXPECT_FALSE(DeviceClock::Fixed());
    const LocalDateTime now = DeviceClock::Now(); // whatever today is: only its shape is checked
    EXPECT_EQ(DeviceClock::Parse(DeviceClock::Format(now)), now);
}

} // namespace
