#include "game/localisation/CSVDownloader.hpp"

#include "LocalisationTestSupport.hpp"
#include "engine/platform/Settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using engine::LogLevel;
using engine::Prefs;
using game::CSVDownloader;

namespace {

struct IndexCase {
    const char* name;
    std::string text;
    int index;
    bool logged;
};

class ExtractEqualsIndexCases : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ExtractEqualsIndexCases, FindsTheSeparatorAmongTheFirstFiveCharacters) {
    engine::LogCapture log;
    EXPECT_EQ(CSVDownloader::ExtractEqualsIndex(GetParam().text), GetParam().index);
    EXPECT_EQ(log.Contains("Could not find a '=' at the start of the CVS"), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExtractEqualsIndexCases,
    ::testing::Values(IndexCase{"Empty", "", -1, false},
                      IndexCase{"NineCharactersWithEquals", "7=abcdefg", -1, false},
                      IndexCase{"TenCharacters", "7=abcdefgh", 1, false},
                      IndexCase{"AtStart", "=abcdefghij", 0, false},
                      IndexCase{"AtFour", "1234=abcdef", 4, false},
                      IndexCase{"AtFiveIsTooLate", "12345=abcdef", -1, true},
                      IndexCase{"None", "no separator here", -1, true},
                      // Positions and the length count characters, not bytes.
                      IndexCase{"ArabicVersion", "\xD8\xA7\xD8\xA8\xD8\xAC\xD8\xAF=abcdef", 4, false},
                      IndexCase{"TenBytesButSixCharacters", "\xD8\xA7\xD8\xA8\xD8\xAC\xD8\xAF=x", -1, false}),
    [](const ::testing::TestParamInfo<IndexCase>& param) { return std::string(param.param.name); });

struct Download : l10ntest::EngineFixture {
    std::optional<std::optional<std::string>> delivered; ///< set once onCompleted ran

    /// Downloads from `host` (document id "doc") and runs frames until onCompleted has run.
    void Run(const std::string& host) {
        l10ntest::ScopedEnv hostEnv("SUPERMARKET_SHEET_HOST", host);
        l10ntest::ScopedEnv docEnv("SUPERMARKET_SHEET_DOC_ID", "doc");
        CSVDownloader::DownloadData([this](std::optional<std::string> data) { delivered = std::move(data); });
        ASSERT_TRUE(RunUntilReal([&] { return delivered.has_value(); }));
    }
    void StoreStaleCopy() {
        Prefs::SetString(CSVDownloader::LastDataDownloaded, "en,ar,pt\nOld,a,p\n");
        Prefs::SetString(CSVDownloader::LastDataDownloadedVersion, "3");
    }
    void ExpectStaleCopyUsed() {
        ASSERT_TRUE(delivered.has_value());
        EXPECT_EQ(*delivered, std::optional<std::string>("en,ar,pt\nOld,a,p\n"));
        EXPECT_TRUE(log.Contains("Using stale data version: 3"));
        EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloaded), "en,ar,pt\nOld,a,p\n");
        EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloadedVersion), "3");
    }
};

TEST_F(Download, GoodSheetIsStoredAndHandedOn) {
    l10ntest::LoopbackServer server([](const auto& c) { c.Respond(200, "7=en,ar,pt\nHi,a1,p1\n"); });
    StoreStaleCopy();
    Run(server.Host());
    EXPECT_EQ(server.lastRequest().rfind("GET /spreadsheets/d/doc/export?format=csv HTTP/1.1\r\n", 0), 0u)
        << server.lastRequest();
    ASSERT_TRUE(delivered.has_value());
    EXPECT_EQ(*delivered, std::optional<std::string>("en,ar,pt\nHi,a1,p1\n"));
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloaded), "en,ar,pt\nHi,a1,p1\n");
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloadedVersion), "7");
    for (const char* line : {"Starting Download...", "...Downloaded Data: en,ar,pt\nHi,a1,p1\n", "...Downloaded version: 7"})
        EXPECT_TRUE(log.Contains(line)) << line;
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Error) << line.text;
}

TEST_F(Download, ErrorStatusFallsBackToTheStoredCopy) {
    l10ntest::LoopbackServer server([](const auto& c) { c.Respond(404, "no such sheet here"); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.Contains("Could not find a '=' at the start of the CVS"));
    EXPECT_TRUE(log.Contains("...Download Error: "));
}

TEST_F(Download, ErrorPageThatLooksLikeASheetNeverReplacesTheStoredCopy) {
    l10ntest::LoopbackServer server([](const auto& c) { c.Respond(500, "1=en,ar,pt\nBroken,x,y\n"); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.Contains("...Download Error: HTTP status 500"));
}

TEST_F(Download, RefusedConnectionFallsBackToTheStoredCopy) {
    l10ntest::RefusingPort port;
    StoreStaleCopy();
    Run(port.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.ContainsFragment("...Download Error: ", LogLevel::Error));
    EXPECT_FALSE(log.Contains("...Download Error: ")) << "a transport error says why";
}

TEST_F(Download, OfflineWithNothingStoredDeliversNoText) {
    l10ntest::RefusingPort port;
    Run(port.Host());
    ASSERT_TRUE(delivered.has_value());
    EXPECT_FALSE(delivered->has_value());
    EXPECT_TRUE(log.Contains("Using stale data version: "));
    EXPECT_FALSE(Prefs::HasKey(CSVDownloader::LastDataDownloaded));
}

TEST_F(Download, BodyOverTheCapIsATransportError) {
    const std::size_t cap = engine::HttpClient::Instance().options().maxBodyBytes;
    l10ntest::LoopbackServer server([cap](const auto& c) { c.Respond(200, "1=" + std::string(cap, 'x')); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.ContainsFragment("larger than", LogLevel::Error));
}

TEST_F(Download, SlowServerDoesNotHoldUpFrames) {
    l10ntest::LoopbackServer server([](const auto& c) {
        c.Pause(300);
        c.Respond(200, "2=en,ar,pt\nHi,a,p\n");
    });
    const long long startFrame = engine.timeState.frameCount;
    Run(server.Host());
    EXPECT_GE(engine.timeState.frameCount - startFrame, 20) << "frames kept running while the server waited";
    EXPECT_EQ(*delivered, std::optional<std::string>("en,ar,pt\nHi,a,p\n"));
}

TEST_F(Download, WaitsForTheEndOfTheFrameBeforeRequesting) {
    l10ntest::LoopbackServer server([](const auto& c) { c.Respond(200, "2=en,ar,pt\nHi,a,p\n"); });
    l10ntest::ScopedEnv hostEnv("SUPERMARKET_SHEET_HOST", server.Host());
    CSVDownloader::DownloadData([](std::optional<std::string>) {});
    EXPECT_FALSE(log.Contains("Starting Download..."));
    engine.Frame();
    EXPECT_TRUE(log.Contains("Starting Download..."));
    EXPECT_TRUE(RunUntilReal([&] { return log.Contains("...Downloaded version: 2"); }));
}

TEST(CSVDownloaderAddress, IsHostPathDocumentAndQuery) {
    engine::LogCapture log;
    engine::Settings::Load(SUPERMARKET_SOURCE_DIR "/content");
    const std::string content = engine::Settings::ContentDir();
    EXPECT_EQ(CSVDownloader::url(), "file://" + content + "/sheet/spreadsheets/d/local/export?format=csv");
    {
        l10ntest::ScopedEnv host("SUPERMARKET_SHEET_HOST", "https://sheets.example.org");
        l10ntest::ScopedEnv doc("SUPERMARKET_SHEET_DOC_ID", "1aB2cD3eF4gH5iJ6kL7mN8oP9qR0sT1uV2wX3yZ4aB5c");
        EXPECT_EQ(CSVDownloader::url(),
                  "https://sheets.example.org/spreadsheets/d/1aB2cD3eF4gH5iJ6kL7mN8oP9qR0sT1uV2wX3yZ4aB5c/export?format=csv");
    }
    engine::Settings::Clear();
}

TEST_F(Download, TheProjectsOwnSheetDownloadsOffline) {
    engine::Settings::Load(SUPERMARKET_SOURCE_DIR "/content");
    CSVDownloader::DownloadData([this](std::optional<std::string> data) { delivered = std::move(data); });
    ASSERT_TRUE(RunUntilReal([&] { return delivered.has_value(); }));
    engine::Settings::Clear();
    ASSERT_TRUE(delivered->has_value());
    EXPECT_EQ(delivered->value().rfind("English,Arabic,Portuguese\n", 0), 0u);
    EXPECT_FALSE(Prefs::GetString(CSVDownloader::LastDataDownloadedVersion).empty());
}

} // namespace
