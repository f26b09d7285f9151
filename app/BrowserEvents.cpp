#include "app/BrowserEvents.hpp"

#include "engine/core/Utf8.hpp"

#include <algorithm>
#include <cmath>

namespace app {

engine::Key KeyForCode(std::string_view code) {
    using engine::Key;
    auto at = [](Key first, int offset) { return static_cast<Key>(static_cast<int>(first) + offset); };
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return at(Key::A, code[3] - 'A');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return at(Key::Alpha0, code[5] - '0');
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return at(Key::Keypad0, code[6] - '0');
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int n = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return Key::None;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 12 && code[1] != '0' ? at(Key::F1, n - 1) : Key::None;
    }
    static constexpr struct {
        std::string_view code;
        Key key;
    } named[] = {
        {"ArrowUp", Key::UpArrow},       {"ArrowDown", Key::DownArrow},     {"ArrowLeft", Key::LeftArrow},
        {"ArrowRight", Key::RightArrow}, {"Space", Key::Space},             {"Escape", Key::Escape},
        {"Enter", Key::Return},          {"NumpadEnter", Key::KeypadEnter}, {"Backspace", Key::Backspace},
        {"Delete", Key::Delete},         {"Tab", Key::Tab},                 {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftControl}, {"ControlRight", Key::RightControl},
        {"AltLeft", Key::LeftAlt},       {"AltRight", Key::RightAlt},       {"Period", Key::Period},
        {"Comma", Key::Comma},           {"NumpadDecimal", Key::KeypadPeriod},
    };
    for (const auto& entry : named)
        if (entry.code == code) return entry.key;
    return Key::None;
}

engine::Key KeyForEvent(std::string_view code, std::string_view key) {
    if (const engine::Key byCode = KeyForCode(code); byCode != engine::Key::None) return byCode;
    if (!code.empty()) return engine::Key::None;
    for (std::string_view editing : {"Enter", "Backspace", "Escape", "Tab"})
        if (key == editing) return KeyForCode(editing);
    return engine::Key::None;
}

bool IsTypedCharacter(std::string_view key) {
    std::size_t pos = 0;
    char32_t code = 0;
    return engine::utf8::Decode(key, pos, code) && pos == key.size() && code >= 0x20 && code != 0x7F;
}

int MouseButtonFor(int domButton) {
    switch (domButton) {
    case 0: return 0;
    case 2: return 1;
    case 1: return 2;
    default: return -1;
    }
}

engine::Vector2 WheelNotches(double deltaX, double deltaY, unsigned long deltaMode) {
    const double step = deltaMode == 0 ? 100.0 : deltaMode == 1 ? 3.0 : 1.0;
    const auto notches = [step](double delta) { return std::isfinite(delta) ? static_cast<float>(delta / step) : 0.0f; };
    return {notches(deltaX), -notches(deltaY)};
}

CanvasScale CanvasFor(double cssWidth, double cssHeight, double devicePixelRatio) {
    CanvasScale canvas;
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    const auto side = [](double css) { return std::isfinite(css) && css > 0.0 ? css : 1.0; };
    canvas.cssWidth = side(cssWidth);
    canvas.cssHeight = side(cssHeight);
    canvas.pixelWidth = std::max(1, static_cast<int>(std::lround(canvas.cssWidth * ratio)));
    canvas.pixelHeight = std::max(1, static_cast<int>(std::lround(canvas.cssHeight * ratio)));
    return canvas;
}

engine::Vector2 ScreenPixel(const CanvasScale& canvas, double x, double y) {
    const double sx = canvas.pixelWidth / canvas.cssWidth;
    const double sy = canvas.pixelHeight / canvas.cssHeight;
    return {static_cast<float>(x * sx), static_cast<float>(canvas.pixelHeight - y * sy)};
}

} // namespace app
