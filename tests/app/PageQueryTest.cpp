#include "app/CommandLine.hpp"
#include "app/PageQuery.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;
using Arguments = std::vector<std::string>;

TEST(PageQuery, OptionsBecomeArgumentsAndEveryOtherParameterASetting) {
    const struct {
        const char* query;
        Arguments arguments;
        Settings settings;
    } cases[] = {
        {"", {}, {}},
        {"?", {}, {}},
        {"?seed=7&date=2026-12-24", {"--seed", "7", "--date", "2026-12-24"}, {}},
        {"seed=7", {"--seed", "7"}, {}},
        // fresh starts over in the page's data folder, wherever it stands in the query.
        {"?fresh&seed=3", {"--seed", "3", "--fresh", "--data-dir", "/persistent/supermarket"}, {}},
        {"?fresh=1", {"--fresh", "--data-dir", "/persistent/supermarket"}, {}},
        {"?fresh=0", {}, {}},
        // A playtest plays on a save of its own, fresh by itself, never the player's.
        {"?playtest=first_day", {"--playtest", "/playtests/first_day.play", "--data-dir", "/playtest-data/first_day"}, {}},
        {"?fresh&playtest=day_cycle&seed=2",
         {"--seed", "2", "--playtest", "/playtests/day_cycle.play", "--data-dir", "/playtest-data/day_cycle"}, {}},
        {"?sheet_host=https%3A%2F%2Fexample.org%2Fa+b&ads_fill=0",
         {},
         {{"sheet_host", "https://example.org/a b"}, {"ads_fill", "0"}}},
        // A setting may be empty; empty pairs and nameless ones are skipped.
        {"?&&=x&ads_revenue=&", {}, {{"ads_revenue", ""}}},
        // A name that only looks like an option is a setting like any other.
        {"?seeds=1&headless=1", {}, {{"seeds", "1"}, {"headless", "1"}}},
        {"?date=2026-12-24T18%3A30", {"--date", "2026-12-24T18:30"}, {}},
    };
    for (const auto& c : cases) {
        const app::PageQuery read = app::ReadPageQuery(c.query, "/persistent/supermarket");
        EXPECT_TRUE(read.ok()) << c.query << ": " << read.error;
        EXPECT_EQ(read.arguments, c.arguments) << c.query;
        EXPECT_EQ(read.settings, c.settings) << c.query;
        EXPECT_TRUE(app::ParseCommandLine(read.arguments).ok()) << c.query;
    }
}

TEST(PageQuery, AParameterItCannotReadIsNamedAndTheRestIsStillRead) {
    const struct {
        const char* query;
        const char* named;
        Arguments arguments;
        Settings settings;
    } cases[] = {
        {"?seed=&ads_fill=0", "seed needs a value", {}, {{"ads_fill", "0"}}},
        {"?fresh=maybe&seed=2", "fresh takes no value, or 1 or 0, not 'maybe'", {"--seed", "2"}, {}},
        {"?sheet_host=%zz&seed=2", "'sheet_host=%zz'", {"--seed", "2"}, {}},
        {"?sheet_host=a%2", "'sheet_host=a%2'", {}, {}},
        // Only a name of the site's playtest folder: nothing outside it is read.
        {"?playtest=../save&seed=1", "playtest takes the name", {"--seed", "1"}, {}},
        {"?playtest=restart%2Fsettings_1", "not 'restart/settings_1'", {}, {}},
        {"?playtest=", "not ''", {}, {}},
    };
    for (const auto& c : cases) {
        const app::PageQuery read = app::ReadPageQuery(c.query, "/d");
        EXPECT_NE(read.error.find(c.named), std::string::npos) << c.query << ": " << read.error;
        EXPECT_EQ(read.arguments, c.arguments) << c.query;
        EXPECT_EQ(read.settings, c.settings) << c.query;
    }
    // A value the command line refuses is refused as on the command line.
    const app::PageQuery bad = app::ReadPageQuery("?seed=abc", "/d");
    ASSERT_TRUE(bad.ok());
    EXPECT_EQ(app::ParseCommandLine(bad.arguments).error, "--seed needs a whole number, not 'abc'");
}

} // namespace
