#include "app/CommandLine.hpp"

#include "engine/core/CharConv.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace app {

namespace {

bool ParseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// For an unsigned type from_chars takes no sign, so "-1" fails instead of wrapping round, and a
// number beyond 64 bits fails through ec.
bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                result.error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--dump-save") {
            o.dumpSave = true;
        } else if (arg == "--fresh") {
            o.fresh = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--data-dir") {
            if (!value(v)) return result;
            o.dataDir = v;
        } else if (arg == "--playtest") {
            if (!value(v)) return result;
            o.playtest = v;
        } else if (arg == "--record") {
            if (!value(v)) return result;
            o.record = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return result;
            o.screenshot = v;
        } else if (arg == "--seconds") {
            if (!value(v)) return result;
            double s = 0;
            if (!ParseDouble(v, s) || s < 0) {
                result.error = "--seconds needs a number of seconds, not '" + v + "'";
                return result;
            }
            if (s > MaxRunSeconds) {
                result.error = "--seconds " + v + " is longer than a day (at most " +
                               std::to_string(static_cast<long>(MaxRunSeconds)) + " s)";
                return result;
            }
            o.seconds = s;
        } else if (arg == "--monkey") {
            if (!value(v)) return result;
            double s = 0;
            if (!ParseDouble(v, s) || s <= 0 || s > MaxRunSeconds) {
                result.error = "--monkey needs a number of seconds above 0 and at most a day (86400), not '" + v + "'";
                return result;
            }
            o.monkey = s;
        } else if (arg == "--seed") {
            if (!value(v)) return result;
            std::uint64_t seed = 0;
            if (!ParseUnsigned(v, seed)) {
                result.error = "--seed needs a whole number, not '" + v + "'";
                return result;
            }
            o.seed = seed;
        } else if (arg == "--date") {
            if (!value(v)) return result;
            o.date = engine::DeviceClock::Parse(v);
            if (!o.date) {
                result.error = "--date needs a date such as 2026-12-24 or 2026-12-24T18:30, not '" + v + "'";
                return result;
            }
        } else if (arg == "--size") {
            if (!value(v)) return result;
            const std::size_t x = v.find('x');
            std::uint64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseUnsigned(v.substr(0, x), w) || !ParseUnsigned(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384) {
                result.error = "--size needs a window size such as 800x450 (64 to 16384 pixels a side), not '" + v + "'";
                return result;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else {
            result.error = "unknown option '" + arg + "' (try --help)";
            return result;
        }
    }
    if (o.fresh && o.dataDir.empty()) result.error = "--fresh empties a save, so it needs --data-dir";
    if (o.dumpSave && !o.record.empty()) result.error = "--dump-save only reads the save; there is nothing to --record";
    if (o.monkey && (!o.playtest.empty() || o.dumpSave || !o.screenshot.empty()))
        result.error = "--monkey plays by itself; it cannot go with --playtest, --dump-save or --screenshot";
    if (!o.record.empty() && !o.playtest.empty() && o.record == o.playtest)
        result.error = "--record would overwrite the --playtest script it plays";
    return result;
}

std::string UsageText() {
    return "usage: supermarket [options]\n"
           "  --headless           run without a window on the deterministic clock\n"
           "  --seconds S          run S seconds (at most 86400), then save and exit (headless default 10)\n"
           "  --data-dir DIR       keep saved data in DIR instead of the per-user folder\n"
           "  --fresh              start from an empty save in --data-dir (the old one is moved aside)\n"
           "  --dump-save          print every stored key as key<TAB>type<TAB>value and exit\n"
           "                       (read-only; exit 3 when there is no save)\n"
           "  --playtest FILE      play a scripted test headless; exit 0 when every line held\n"
           "  --record FILE        write what the player does to FILE as a playtest script that\n"
           "                       --playtest replays to the same saved state\n"
           "  --monkey S           play S seconds of game time as a random player, checking after\n"
           "                       every frame what must always hold; stops at the first break with\n"
           "                       a report and its moves as a playtest script (--record FILE, else\n"
           "                       monkey-SEED.play here)\n"
           "  --screenshot FILE    render a frame to a PNG file\n"
           "  --seed N             seed the random generator\n"
           "  --date D             the device's date for this run: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]\n"
           "  --size WxH           window (and screenshot) size in pixels, default 1280x720\n"
           "  --help               show this text\n";
}

} // namespace app
