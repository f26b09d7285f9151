/*
 * Sends events to a file and to an in-memory capture at once, then checks that both hold what was
 * logged and that nothing is recorded while collection is off.
 */
#include "engine/platform/Analytics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace engine;

namespace {

TEST(Analytics, EventsBecomeJsonLinesAndReachACapture) {
    const fs::path file = fs::path(SUPERMARKET_BINARY_DIR) / "analytics-test.jsonl";
    // A file left by an earlier run could add lines and upset the checks.
    fs::remove(file);
    AnalyticsCapture capture;
    Analytics::SetOutput(file);
    Analytics::LogEvent("Shop_OPen_Close :True", "_CheckoutHandler", "Clicked");
    // The text value is written in quotes and 0.25 as a bare number.
    Analytics::LogEvent("ad_impression", {{"ad_platform", std::string("house")}, {"value", 0.25}});
    Analytics::SetCollectionEnabled(false);
    Analytics::LogEvent("dropped", "p", "v");
    Analytics::SetCollectionEnabled(true);
    Analytics::SetOutput({});

    EXPECT_TRUE(capture.Contains("Shop_OPen_Close :True", "_CheckoutHandler", "Clicked"));
    EXPECT_EQ(capture.Count("dropped"), 0u);
    std::ifstream in(file);
    std::string first, second, third;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, R"({"event":"Shop_OPen_Close :True","parameters":{"_CheckoutHandler":"Clicked"}})");
    EXPECT_EQ(second, R"({"event":"ad_impression","parameters":{"ad_platform":"house","value":0.25}})");
    // A third line would mean that the dropped event reached the file.
    EXPECT_FALSE(std::getline(in, third));
}

} // namespace
