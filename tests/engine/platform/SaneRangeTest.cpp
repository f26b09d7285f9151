/*
 * Covers SaneRange, which vets saved numbers before they are used: a value inside the inclusive
 * range passes unchanged, anything else is replaced by the caller's default and reported as an
 * error line. Read fetches the value through Prefs by key, while Check takes a value already in
 * hand. The tests pair a ScopedPrefs with a LogCapture, so both the stored values and the logged
 * lines start out empty.
 */
#include "engine/platform/SaneRange.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace engine;

namespace {

constexpr SaneRange<float> Sensitivity{0.01f, 10.0f};
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(SaneRange, GoodFloatsReadBackExactlyAndBadOnesGiveTheDefaultWithOneErrorLine) {
    // Rows two and three sit exactly on the limits 0.01 and 10 and must pass, since both ends
    // belong to the range.
    const struct {
        float stored;
        float read;
        const char* error; ///< null: no line
    } cases[] = {
        {0.1f, 0.1f, nullptr},
        {0.01f, 0.01f, nullptr},
        {10.0f, 10.0f, nullptr},
        {2.7182817f, 2.7182817f, nullptr},
        {NaN, 1.0f, "Saved value \"MouseSensitivity\" = NaN is not a finite number; using 1 instead."},
        {Inf, 1.0f, "Saved value \"MouseSensitivity\" = infinity is not a finite number; using 1 instead."},
        {-Inf, 1.0f, "Saved value \"MouseSensitivity\" = -infinity is not a finite number; using 1 instead."},
        {0.0f, 1.0f, "Saved value \"MouseSensitivity\" = 0 is outside [0.01, 10]; using 1 instead."},
        {-3.5f, 1.0f, "Saved value \"MouseSensitivity\" = -3.5 is outside [0.01, 10]; using 1 instead."},
        {1e30f, 1.0f, "Saved value \"MouseSensitivity\" = 1e+30 is outside [0.01, 10]; using 1 instead."},
    };
    for (const auto& c : cases) {
        // A repeated bad value is reported once per store, so each row gets a new store and
        // capture to count its own line.
        ScopedPrefs prefs;
        LogCapture log;
        Prefs::SetFloat("MouseSensitivity", c.stored);
        const float read = Sensitivity.Read("MouseSensitivity", 1.0f);
        EXPECT_EQ(read, c.read) << c.stored;
        if (c.error) {
            ASSERT_EQ(log.lines().size(), 1u) << c.stored;
            EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
            EXPECT_EQ(log.lines()[0].text, c.error);
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.stored;
        }
        // NaN never equals itself, so this compares whether both are NaN rather than the values.
        EXPECT_EQ(std::isnan(c.stored), std::isnan(Prefs::GetFloat("MouseSensitivity")))
            << "the stored value is left as it was";
    }
}

TEST(SaneRange, AReaderThatAsksEveryFrameReportsABadValueOnceUntilItChanges) {
    ScopedPrefs prefs;
    LogCapture log;
    Prefs::SetFloat("SoundLevel", NaN);
    // A remembered NaN cannot be recognised with ==, so this also proves that a repeated NaN is
    // not taken for a new value.
    for (int frame = 0; frame < 100; ++frame) EXPECT_EQ(Sensitivity.Read("SoundLevel", 1.0f), 1.0f);
    EXPECT_EQ(log.lines().size(), 1u);

    Prefs::SetFloat("SoundLevel", 50.0f);
    EXPECT_EQ(Sensitivity.Read("SoundLevel", 1.0f), 1.0f);
    EXPECT_EQ(log.lines().size(), 2u) << "a different bad value is news";

    ScopedPrefs another; // a new store: its bad values are reported afresh
    Prefs::SetFloat("SoundLevel", 50.0f);
    Sensitivity.Read("SoundLevel", 1.0f);
    // The same 50 was already reported for the outer store; a third line shows that the memory
    // does not carry over.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(SaneRange, AbsentOrOtherlyTypedKeysGiveTheDefaultSilently) {
    ScopedPrefs prefs;
    LogCapture log;
    EXPECT_EQ(Sensitivity.Read("Absent", 1.0f), 1.0f);
    Prefs::SetString("Typed", "fast");
    EXPECT_EQ(Sensitivity.Read("Typed", 1.0f), 1.0f);
    Prefs::SetInt("Typed2", 5);
    EXPECT_EQ(Sensitivity.Read("Typed2", 1.0f), 1.0f) << "a float reader does not take an int, as Prefs::GetFloat";
    EXPECT_TRUE(log.lines().empty());
}

TEST(SaneRange, IntsAndRecordFieldsAreCheckedTheSameWay) {
    ScopedPrefs prefs;
    LogCapture log;
    constexpr SaneRange<std::int32_t> room{0, 57};
    Prefs::SetInt("shelfCount", 57);
    EXPECT_EQ(room.Read("shelfCount", 0), 57);
    Prefs::SetInt("shelfCount", std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(room.Read("shelfCount", 57), 57);
    // Reports again although shelfCount was just reported, because -1 is a different value from
    // 2147483647.
    EXPECT_EQ(room.Check("shelfCount", -1, 0), 0);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "Saved value \"shelfCount\" = 2147483647 is outside [0, 57]; using 57 instead.");
    EXPECT_EQ(log.lines()[1].text, "Saved value \"shelfCount\" = -1 is outside [0, 57]; using 0 instead.");

    constexpr SaneRange<float> price{0.0f, 1e6f};
    // Nothing is stored under this name; Check uses it to label the message.
    EXPECT_EQ(price.Check("Rack1ShelfDataShelf1.currentItemPrice", 1.25f, 0.5f), 1.25f);
    EXPECT_EQ(price.Check("Rack1ShelfDataShelf1.currentItemPrice", NaN, 0.5f), 0.5f);
    EXPECT_TRUE(log.ContainsFragment("\"Rack1ShelfDataShelf1.currentItemPrice\" = NaN", LogLevel::Error));
}

} // namespace
