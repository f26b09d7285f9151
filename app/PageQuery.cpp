#include "app/PageQuery.hpp"

#include <array>

namespace app {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// %XX to its byte and '+' to a space; false at a '%' not followed by two hex digits.
bool Decode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
            if (low < 0) return false;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return true;
}

constexpr std::array<std::string_view, 2> kValueOptions{"seed", "date"};

/// A playtest's name: letters, digits, '_' and '-', so it names a file of the site's playtest
/// folder and nothing beyond it.
bool IsPlaytestName(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace

PageQuery ReadPageQuery(std::string_view query, const std::filesystem::path& dataFolder) {
    PageQuery result;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    auto fail = [&](std::string sentence) {
        if (result.error.empty()) result.error = std::move(sentence);
    };
    bool fresh = false;
    std::string playtest;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const bool hasValue = equals != std::string_view::npos;
        std::string name, value;
        if (!Decode(pair.substr(0, equals), name) || (hasValue && !Decode(pair.substr(equals + 1), value))) {
            fail("the address parameter '" + std::string(pair) + "' has a '%' that is not followed by two hex digits");
            continue;
        }
        if (name.empty()) continue;
        if (name == "fresh") {
            if (value.empty() || value == "1" || value == "true" || value == "yes") {
                fresh = true;
            } else if (value == "0" || value == "false" || value == "no") {
                fresh = false;
            } else {
                fail("fresh takes no value, or 1 or 0, not '" + value + "'");
            }
            continue;
        }
        if (name == "playtest") {
            if (IsPlaytestName(value))
                playtest = value;
            else
                fail("playtest takes the name of one of the site's playtests (letters, digits, _ and -), not '" + value +
                     "'");
            continue;
        }
        bool option = false;
        for (std::string_view known : kValueOptions)
            if (name == known) option = true;
        if (option) {
            if (value.empty()) {
                fail(name + " needs a value, as in ?" + name + "=...");
                continue;
            }
            result.arguments.push_back("--" + name);
            result.arguments.push_back(value);
            continue;
        }
        result.settings.emplace_back(std::move(name), std::move(value));
    }
    if (!playtest.empty()) {
        // A save of its own in the page's memory, as a test's data folder: the player's is
        // neither read nor touched, and every run starts fresh.
        result.arguments.push_back("--playtest");
        result.arguments.push_back((std::filesystem::path(PagePlaytestFolder) / (playtest + ".play")).string());
        result.arguments.push_back("--data-dir");
        result.arguments.push_back((std::filesystem::path(PagePlaytestData) / playtest).string());
    } else if (fresh) {
        result.arguments.push_back("--fresh");
        result.arguments.push_back("--data-dir");
        result.arguments.push_back(dataFolder.string());
    }
    return result;
}

} // namespace app
