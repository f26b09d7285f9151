#include "app/Playtest.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Reading needs no engine: only the form of each line is checked, nothing is played.
TEST(PlaytestReader, ChecksEachLineFormWithoutPlayingIt) {
    const struct {
        const char* script;
        int code;
        const char* output;
    } cases[] = {
        {"# a comment\n\nseed 7\nload 99\nset Name string a # b\nset Cash float 2.5\nwait 0.5\n"
         "hold HUD/Hold 1\ntype HUD/Name Bob\nkey Jump 1\npress Nowhere/Button\n"
         "until key Cash >= 3 within 2\nexpect text HUD/Label \"Hi\"\n",
         0, ""},
        {"wait 1\r\nexpect log \"done\"\r\n", 0, ""},
        {"", 0, ""},
        {"wait 1\nwait soon\nfly\n", 1, "line 2: 'soon' is not a number of seconds\n"},
        {"wait 1\nfly", 1, "line 2: unknown command 'fly'\n"},
        {"set Level int 2.5", 1, "line 1: '2.5' is not an int\n"},
        {"load -1", 1, "line 1: '-1' is not a build index\n"},
        {"until active Box false within", 1, "line 1: until needs CONDITION within SECONDS\n"},
        {"until active Box maybe within 1", 1, "line 1: 'maybe' is neither true nor false\n"},
        {"expect text HUD/Label \"Hello", 1, "line 1: the quoted text has no closing quote\n"},
        {"type", 1, "line 1: missing path\n"},
        {"date 2026-12-24T10:00\ndate 2026-02-30\n", 1,
         "line 2: '2026-02-30' is not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS])\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(app::ReadPlaytestScript(c.script, out), c.code) << c.script;
        EXPECT_EQ(out.str(), c.output) << c.script;
    }
}

} // namespace
