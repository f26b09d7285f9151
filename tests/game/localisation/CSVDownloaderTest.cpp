/*
 * Checks how CSVDownloader fetches a translation sheet, splits the leading version from the text,
 * and falls back to the stored copy when the result is unusable. Requests go to a loopback server,
 * a port that refuses connections or a local file, chosen through environment variables or
 * settings. Most download tests store an old copy, run frames until the callback delivers, then
 * compare the delivered text, the two stored preferences and the log. A replacement must come from
 * a successful answer whose content also passes the sheet checks.
 */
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
    // Becomes the suffix of the generated test's name, so it must be unique within the list and
    // free of spaces and punctuation.
    const char* name;
    std::string text;
    int index;
    bool logged;
};

class ExtractEqualsIndexCases : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ExtractEqualsIndexCases, FindsTheSeparatorAmongTheFirstFiveCharacters) {
    engine::LogCapture log;
    // There are two kinds of -1. A text under ten characters returns it silently, while a longer
    // one with no '=' at index 0 to 4 also logs the message.
    EXPECT_EQ(CSVDownloader::ExtractEqualsIndex(GetParam().text), GetParam().index);
    EXPECT_EQ(log.Contains("Could not find a '=' at the start of the CVS"), GetParam().logged);
}

// The list sits on both sides of each limit: nine characters against ten, and index 4 against 5.
// In ArabicVersion four two-byte letters put '=' at byte 8, yet the expected index is 4.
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
    // The outer optional tells whether the callback ran and the inner one whether it brought text,
    // so a delivery without text differs from no delivery at all.
    std::optional<std::optional<std::string>> delivered; ///< set once onCompleted ran

    /// Downloads from `host` (document id "doc") and runs frames until onCompleted has run.
    void Run(const std::string& host) {
        // Both variables last until Run returns, and the wait is inside Run, so they stay set for
        // the whole download.
        l10ntest::ScopedEnv hostEnv("SUPERMARKET_SHEET_HOST", host);
        l10ntest::ScopedEnv docEnv("SUPERMARKET_SHEET_DOC_ID", "doc");
        CSVDownloader::DownloadData([this](std::optional<std::string> data) { delivered = std::move(data); });
        // A failed ASSERT returns from Run alone and does not end the calling test.
        ASSERT_TRUE(RunUntilReal([&] { return delivered.has_value(); }));
    }
    // Writes text and version as a pair. The row and the version number differ from those the
    // servers send, so it is plain which copy was used.
    void StoreStaleCopy() {
        Prefs::SetString(CSVDownloader::LastDataDownloaded, "en,ar,pt\nOld,a,p\n");
        Prefs::SetString(CSVDownloader::LastDataDownloadedVersion, "3");
    }
    // Looks at the delivered text, the log and both preferences, because a failed download must
    // hand on the old copy and also leave it stored unchanged.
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
    // A search with rfind from position 0 can match only at the very start, so a result of 0 means
    // the request begins with this text. The "doc" in the path is the id set by Run.
    EXPECT_EQ(server.lastRequest().rfind("GET /spreadsheets/d/doc/export?format=csv HTTP/1.1\r\n", 0), 0u)
        << server.lastRequest();
    ASSERT_TRUE(delivered.has_value());
    // The "7=" is cut off before the text is delivered or stored; the number is kept under its own
    // key.
    EXPECT_EQ(*delivered, std::optional<std::string>("en,ar,pt\nHi,a1,p1\n"));
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloaded), "en,ar,pt\nHi,a1,p1\n");
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloadedVersion), "7");
    for (const char* line : {"Starting Download...", "...Downloaded Data: en,ar,pt\nHi,a1,p1\n", "...Downloaded version: 7"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // Progress lines are expected at error level too, even when the download succeeds.
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Error) << line.text;
}

/// An answer with the status line `statusLine` ("HTTP/1.1 404 Not Found") and `body`.
void Answer(const l10ntest::LoopbackServer::Connection& c, const std::string& statusLine, const std::string& body) {
    // Writes the raw response so that a test controls the whole status line, including one with no
    // reason phrase. Content-Length is the body's size in bytes.
    c.Send(statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST_F(Download, ErrorStatusFallsBackToTheStoredCopyAndSaysWhy) {
    l10ntest::LoopbackServer server([](const auto& c) { Answer(c, "HTTP/1.1 404 Not Found", "no such sheet here"); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    // The error body is longer than ten characters and has no '=' among its first five, so the
    // separator search logs its message as well as the status being reported.
    EXPECT_TRUE(log.Contains("Could not find a '=' at the start of the CVS"));
    EXPECT_TRUE(log.Contains("...Download Error: HTTP status 404 Not Found"));
}

TEST_F(Download, ErrorPageThatLooksLikeASheetNeverReplacesTheStoredCopy) {
    // This body has a version and a proper header row, so the status is the one thing that can
    // reject it.
    l10ntest::LoopbackServer server(
        [](const auto& c) { Answer(c, "HTTP/1.1 500 Internal Server Error", "1=en,ar,pt\nBroken,x,y\n"); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.Contains("...Download Error: HTTP status 500 Internal Server Error"));
}

TEST_F(Download, ErrorStatusWithoutAReasonPhraseStillGivesTheStatus) {
    // With no reason phrase, the logged line must end right after the number.
    l10ntest::LoopbackServer server([](const auto& c) { Answer(c, "HTTP/1.1 503", "down for now"); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.Contains("...Download Error: HTTP status 503"));
}

struct GarbageCase {
    const char* name;
    std::string text;
    const char* why;
};

struct GarbageDownload : Download, ::testing::WithParamInterface<GarbageCase> {};

TEST_P(GarbageDownload, NeverReplacesTheStoredCopy) {
    // The handler keeps a reference to this string, so it is declared before the server and
    // outlives it.
    const std::string text = GetParam().text;
    // Answers with status 200, so the rejection must come from the content.
    l10ntest::LoopbackServer server([&text](const auto& c) { c.Respond(200, text); });
    StoreStaleCopy();
    Run(server.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.ContainsFragment("...Download Error: the download is not a translation sheet: ", LogLevel::Error));
    EXPECT_TRUE(log.ContainsFragment(GetParam().why, LogLevel::Error));
    EXPECT_FALSE(log.ContainsFragment("...Downloaded Data: ", LogLevel::Error));
}

// Offsets count from 0 in the text after the version is cut: in NotUtf8 the header line takes 9
// bytes and "Hi," 3, which puts the first bad byte at 12. In QuoteSwallowsEveryLineEnd the opening
// quote is never closed, so the line ends belong to a cell and no header row ends. OneCellHeader
// has a comma on its second line, which does not help.
INSTANTIATE_TEST_SUITE_P(
    Bodies, GarbageDownload,
    ::testing::Values(GarbageCase{"NotUtf8", "1=en,ar,pt\nHi,\xFF\xFE,p\n", "not UTF-8 text (a malformed sequence at byte 12)"},
                      GarbageCase{"OverlongUtf8", "1=en,ar,pt\n\xC0\xAF,a,p\n", "not UTF-8"},
                      GarbageCase{"VersionNotUtf8", "\xFF=en,ar,pt\nHi,a,p\n", "its version is not UTF-8 text"},
                      GarbageCase{"NoLineEnd", "a=b; session=1234567890", "no header row ending in a line end"},
                      GarbageCase{"QuoteSwallowsEveryLineEnd", "1=\"en,ar\npt\nHi,a,p\n", "no header row"},
                      GarbageCase{"OneCellHeader", "x=<html><body>Sign in</body></html>\n<p>,</p>\n",
                                  "its header row has only one cell"},
                      GarbageCase{"OneCellHeaderWithCrLf", "1=English\r\nHi,a\r\n", "only one cell"}),
    [](const ::testing::TestParamInfo<GarbageCase>& param) { return std::string(param.param.name); });

TEST_F(Download, CrLfSheetIsStoredByteForByte) {
    const std::string body = "English,Arabic,Portuguese\r\nMusic,\"\xD8\xA7\",\"M\xC3\xBAsica\"\r\n";
    l10ntest::LoopbackServer server([&body](const auto& c) { c.Respond(200, "4=" + body); });
    Run(server.Host());
    // Cutting "4=" is the sole change allowed; carriage returns, quotes and non-ASCII letters must
    // come through as sent.
    EXPECT_EQ(*delivered, std::optional<std::string>(body));
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloaded), body);
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloadedVersion), "4");
}

struct LargeCase {
    const char* name;
    std::string body;
    std::string shownStart; ///< what the log line shows of the body
};

struct LargeDownload : Download, ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeDownload, LogsOnlyTheFirstLinesAndTheSize) {
    const std::string body = GetParam().body;
    l10ntest::LoopbackServer server([&body](const auto& c) { c.Respond(200, "9=" + body); });
    Run(server.Host());
    EXPECT_EQ(Prefs::GetString(CSVDownloader::LastDataDownloaded), body) << "the stored copy is whole";
    // The log shows a shortened start and the full size in bytes, counted without the version
    // prefix.
    const std::string expected = "...Downloaded Data: " + GetParam().shownStart + "... (" +
                                 std::to_string(body.size()) + " bytes in all)";
    EXPECT_TRUE(log.Contains(expected)) << expected;
    // Applies to the whole log, so the body cannot slip out in full through another message
    // either.
    for (const auto& line : log.lines()) EXPECT_LT(line.text.size(), 400u);
}

std::string ManyRows() {
    std::string body = "English,Arabic,Portuguese\n";
    // Makes far more lines than the log may show; the expected start is the header and the first
    // two rows.
    for (int i = 0; i < 20000; ++i) body += "Key " + std::to_string(i) + ",a,p\n";
    return body;
}

std::string LongArabicHeader() {
    // 119 two-byte letters after "en,": the 240-byte cut falls inside a letter and backs off.
    std::string body = "en,";
    // Gives 4000 bytes before the first line end, so a limit on lines alone would not shorten the
    // log entry.
    for (int i = 0; i < 2000; ++i) body += "\xD8\xA7";
    return body + "\nHi,a\n";
}

// LongFirstLine expects 239 bytes: 3 for "en," and 118 whole letters of 2 bytes. One more letter
// would end at 241, past the 240-byte cut.
INSTANTIATE_TEST_SUITE_P(
    Bodies, LargeDownload,
    ::testing::Values(LargeCase{"ManyRows", ManyRows(), "English,Arabic,Portuguese\nKey 0,a,p\nKey 1,a,p\n"},
                      LargeCase{"LongFirstLine", LongArabicHeader(), LongArabicHeader().substr(0, 239)}),
    [](const ::testing::TestParamInfo<LargeCase>& param) { return std::string(param.param.name); });

TEST_F(Download, RefusedConnectionFallsBackToTheStoredCopy) {
    l10ntest::RefusingPort port;
    StoreStaleCopy();
    Run(port.Host());
    ExpectStaleCopyUsed();
    EXPECT_TRUE(log.ContainsFragment("...Download Error: ", LogLevel::Error));
    // Contains matches a whole line and ContainsFragment a part of one, so this fails only when
    // the error line stops after the colon without a reason.
    EXPECT_FALSE(log.Contains("...Download Error: ")) << "a transport error says why";
}

TEST_F(Download, OfflineWithNothingStoredDeliversNoText) {
    l10ntest::RefusingPort port;
    Run(port.Host());
    ASSERT_TRUE(delivered.has_value());
    // The callback ran, so the outer optional is set, but the inner one is empty because there was
    // neither a download nor a stored copy.
    EXPECT_FALSE(delivered->has_value());
    EXPECT_TRUE(log.Contains("Using stale data version: "));
    // The failed download must not create the key, not even with an empty text.
    EXPECT_FALSE(Prefs::HasKey(CSVDownloader::LastDataDownloaded));
}

TEST_F(Download, BodyOverTheCapIsATransportError) {
    const std::size_t cap = engine::HttpClient::Instance().options().maxBodyBytes;
    // The version prefix counts towards the size, so this body is exactly two bytes over the cap.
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
    // Frames are counted from before the request. A download that blocked its frame while the
    // server paused would leave the counter almost still.
    const long long startFrame = engine.timeState.frameCount;
    Run(server.Host());
    EXPECT_GE(engine.timeState.frameCount - startFrame, 20) << "frames kept running while the server waited";
    EXPECT_EQ(*delivered, std::optional<std::string>("en,ar,pt\nHi,a,p\n"));
}

TEST_F(Download, WaitsForTheEndOfTheFrameBeforeRequesting) {
    l10ntest::LoopbackServer server([](const auto& c) { c.Respond(200, "2=en,ar,pt\nHi,a,p\n"); });
    l10ntest::ScopedEnv hostEnv("SUPERMARKET_SHEET_HOST", server.Host());
    // Calls DownloadData directly because Run would wait for completion, and this test has to look
    // at the log before the first frame.
    CSVDownloader::DownloadData([](std::optional<std::string>) {});
    EXPECT_FALSE(log.Contains("Starting Download..."));
    engine.Frame();
    EXPECT_TRUE(log.Contains("Starting Download..."));
    // Waits for the download to finish while the server and the host setting still exist; both go
    // away when the test returns.
    EXPECT_TRUE(RunUntilReal([&] { return log.Contains("...Downloaded version: 2"); }));
}

TEST(CSVDownloaderAddress, IsHostPathDocumentAndQuery) {
    engine::LogCapture log;
    engine::Settings::Load(SUPERMARKET_SOURCE_DIR "/content");
    const std::string content = engine::Settings::ContentDir();
    // Without overrides from the environment, the address is expected to be a file under the
    // loaded content directory, with the same path shape as the web address.
    EXPECT_EQ(CSVDownloader::url(), "file://" + content + "/sheet/spreadsheets/d/local/export?format=csv");
    {
        // The inner block limits both overrides to this one check.
        l10ntest::ScopedEnv host("SUPERMARKET_SHEET_HOST", "https://sheets.example.org");
        l10ntest::ScopedEnv doc("SUPERMARKET_SHEET_DOC_ID", "1aB2cD3eF4gH5iJ6kL7mN8oP9qR0sT1uV2wX3yZ4aB5c");
        EXPECT_EQ(CSVDownloader::url(),
                  "https://sheets.example.org/spreadsheets/d/1aB2cD3eF4gH5iJ6kL7mN8oP9qR0sT1uV2wX3yZ4aB5c/export?format=csv");
    }
    // The settings are shared by the whole process, so they are cleared before other tests run.
    engine::Settings::Clear();
}

TEST_F(Download, TheProjectsOwnSheetDownloadsOffline) {
    engine::Settings::Load(SUPERMARKET_SOURCE_DIR "/content");
    // No host is set here, so the address comes from the loaded settings and the project's own
    // file is read without a server.
    CSVDownloader::DownloadData([this](std::optional<std::string> data) { delivered = std::move(data); });
    ASSERT_TRUE(RunUntilReal([&] { return delivered.has_value(); }));
    engine::Settings::Clear();
    ASSERT_TRUE(delivered->has_value());
    // The text starts directly with the header row, which shows that the version was cut off; the
    // next check finds that version stored.
    EXPECT_EQ(delivered->value().rfind("English,Arabic,Portuguese\n", 0), 0u);
    EXPECT_FALSE(Prefs::GetString(CSVDownloader::LastDataDownloadedVersion).empty());
}

} // namespace
