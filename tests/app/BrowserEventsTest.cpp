#include "app/BrowserEvents.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Key;

TEST(BrowserEvents, KeysByTheirCodeAndNothingForOthers) {
    const struct {
        const char* code;
        Key key;
    } cases[] = {
        {"KeyA", Key::A},          {"KeyW", Key::W},           {"KeyZ", Key::Z},
        {"Digit0", Key::Alpha0},   {"Digit9", Key::Alpha9},    {"F1", Key::F1},
        {"F11", Key::F11},         {"F12", Key::F12},          {"ArrowUp", Key::UpArrow},
        {"Escape", Key::Escape},   {"Enter", Key::Return},     {"NumpadEnter", Key::KeypadEnter},
        {"Backspace", Key::Backspace}, {"ShiftRight", Key::RightShift}, {"Space", Key::Space},
        // The payment keypads' keys: the number pad, its decimal point, full stop and comma.
        {"Numpad0", Key::Keypad0}, {"Numpad9", Key::Keypad9},  {"NumpadDecimal", Key::KeypadPeriod},
        {"Period", Key::Period},   {"Comma", Key::Comma},
        // Not ours, or not a code at all: the key is left to the page.
        {"F13", Key::None},        {"F0", Key::None},          {"F01", Key::None},
        {"Keya", Key::None},       {"KeyAB", Key::None},       {"Digit", Key::None},
        {"NumpadAdd", Key::None},  {"Numpad10", Key::None},   {"MetaLeft", Key::None},    {"", Key::None},
        {"Unidentified", Key::None},
    };
    for (const auto& c : cases) EXPECT_EQ(app::KeyForCode(c.code), c.key) << c.code;
}

TEST(BrowserEvents, APhoneKeyboardsKeysWithoutACodeAndWhatCountsAsTyped) {
    const struct {
        const char* code;
        const char* key;
        Key expected;
    } cases[] = {
        {"KeyW", "w", Key::W},
        {"", "Enter", Key::Return},           // a phone keyboard names the key, not its place
        {"", "Backspace", Key::Backspace},
        {"", "a", Key::None},                 // its letters arrive as typed text instead
        {"", "Unidentified", Key::None},
        {"NumpadAdd", "Enter", Key::None},    // a code we do not take is not read by its key
    };
    for (const auto& c : cases) EXPECT_EQ(app::KeyForEvent(c.code, c.key), c.expected) << c.code << " " << c.key;
    for (const char* typed : {"a", "Z", "7", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xD8\xB4"})
        EXPECT_TRUE(app::IsTypedCharacter(typed)) << typed;
    for (const char* named : {"", "Enter", "Dead", "ab", "\x7F", "\t", "\xC3"})
        EXPECT_FALSE(app::IsTypedCharacter(named)) << named;
}

TEST(BrowserEvents, ButtonsAndWheelStepsAsTheDesktopCountsThem) {
    EXPECT_EQ(app::MouseButtonFor(0), 0);
    EXPECT_EQ(app::MouseButtonFor(2), 1) << "the right button looks around";
    EXPECT_EQ(app::MouseButtonFor(1), 2);
    EXPECT_EQ(app::MouseButtonFor(3), -1) << "back and forward are the browser's";
    // A wheel turned away from the player scrolls up the page (a negative deltaY): y > 0.
    EXPECT_EQ(app::WheelNotches(0.0, -100.0, 0), (engine::Vector2{0.0f, 1.0f}));
    EXPECT_EQ(app::WheelNotches(50.0, 300.0, 0), (engine::Vector2{0.5f, -3.0f}));
    EXPECT_EQ(app::WheelNotches(0.0, 3.0, 1), (engine::Vector2{0.0f, -1.0f}));
    EXPECT_EQ(app::WheelNotches(0.0, -1.0, 2), (engine::Vector2{0.0f, 1.0f}));
    EXPECT_EQ(app::WheelNotches(0.0, std::nan(""), 0), (engine::Vector2{0.0f, 0.0f}));
}

TEST(BrowserEvents, ThePageFollowsTheDevicePixelRatioAndPointsLandOnThePixelsBeneath) {
    // A phone held upright: 412 x 915 CSS pixels at 2.625 device pixels each.
    const app::CanvasScale phone = app::CanvasFor(412.0, 915.0, 2.625);
    EXPECT_EQ(phone.pixelWidth, 1082);
    EXPECT_EQ(phone.pixelHeight, 2402);
    const engine::Vector2 topLeft = app::ScreenPixel(phone, 0.0, 0.0);
    EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 2402.0f);
    const engine::Vector2 bottomRight = app::ScreenPixel(phone, 412.0, 915.0);
    EXPECT_NEAR(bottomRight.x, 1082.0f, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3f);
    const engine::Vector2 middle = app::ScreenPixel(phone, 206.0, 457.5);
    EXPECT_NEAR(middle.x, 541.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 1201.0f, 1e-3f);
    // Turned sideways, the same screen is wide.
    const app::CanvasScale turned = app::CanvasFor(915.0, 412.0, 2.625);
    EXPECT_EQ(turned.pixelWidth, 2402);
    EXPECT_EQ(turned.pixelHeight, 1082);
    // A page not laid out yet (0 x 0), or a ratio the browser does not give, still makes a buffer.
    const app::CanvasScale empty = app::CanvasFor(0.0, -3.0, 0.0);
    EXPECT_EQ(empty.pixelWidth, 1);
    EXPECT_EQ(empty.pixelHeight, 1);
    const app::CanvasScale plain = app::CanvasFor(1280.0, 720.0, std::nan(""));
    EXPECT_EQ(plain.pixelWidth, 1280);
    EXPECT_EQ(plain.pixelHeight, 720);
}

} // namespace
