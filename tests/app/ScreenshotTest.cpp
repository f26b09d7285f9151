/*
 * Tests the PNG writer by a round trip, then checks a picture rendered in a real window. The
 * render test plays two roles: the first process looks for xvfb-run and starts its own binary
 * again with a filter for this one test and a mark in the environment. The second process sees the
 * mark, skips that step and does the rendering. The parent then judges only the exit code it gets
 * back. Without xvfb-run the test renders on the current display, or is skipped if there is none.
 */
#include "app/Screenshot.hpp"
#include "app/Window.hpp"
#include "app/WindowTestScene.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(Png, EncodesAndDecodesAPictureBiggerThanOneDeflateWindow) {
    app::Picture picture;
    picture.width = 150; // 150 x 120 x 4 + rows: more than the 32 KiB deflate window
    picture.height = 120;
    // Red and green hold the low and high byte of the index, so all 18000 pixels differ and a
    // shifted or swapped row cannot compare equal.
    for (int i = 0; i < picture.width * picture.height; ++i)
        picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7, 255});
    const std::vector<std::uint8_t> png = app::EncodePng(picture);
    ASSERT_GT(png.size(), 8u);
    app::Picture back;
    ASSERT_TRUE(app::DecodePng(png, back));
    EXPECT_EQ(back.width, 150);
    EXPECT_EQ(back.height, 120);
    EXPECT_EQ(back.rgba, picture.rgba);

    std::vector<std::uint8_t> damaged = png;
    damaged[damaged.size() / 2] ^= 0x40; // inside the image data: its CRC no longer matches
    EXPECT_FALSE(app::DecodePng(damaged, back));
    // Three bytes are shorter than the 8-byte PNG signature.
    EXPECT_FALSE(app::DecodePng({1, 2, 3}, back));
}

// Returns the first executable called name in the PATH directories, or an empty string. For
// "/usr/bin:/bin" it cuts at 0..8 and 9..13, then start is 14, past the size of 13, and the loop
// ends.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The comparison includes the size itself so that an empty last entry is still tried; its
    // candidate is the bare name, looked up in the current directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return "";
}

// Only the presence of this variable is tested, not its value.
constexpr const char* kChildMark = "SUPERMARKET_RENDER_TEST_CHILD";

/// Runs this same test again inside a private X server; its exit code.
int RunUnderXvfb(const std::string& xvfbRun, const std::string& filter) {
    // The link leads to the running binary whatever path or working directory it was started with.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // With -a xvfb-run picks a free server number, so runs side by side do not collide; -s passes
    // the next string on to the X server.
    std::vector<std::string> args = {xvfbRun, "-a", "-s", "-screen 0 1280x720x24", self, "--gtest_filter=" + filter};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn call is
    // done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv(kChildMark, "1", 1);
    pid_t pid = 0;
    // The child gets environ as it stands now, mark included. The mark is removed straight after,
    // so this process does not later take itself for the child.
    const int spawned = ::posix_spawn(&pid, xvfbRun.c_str(), nullptr, nullptr, argv.data(), environ);
    ::unsetenv(kChildMark);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code; it gives -1, as a failed spawn does, so neither
    // passes for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Draws the test scene in a real window and checks the written PNG: it is not blank, and
// the red marker is where the camera says it is.
TEST(Screenshot, TestSceneShowsTheMarkerWhereTheCameraSaysItIs) {
    const bool child = std::getenv(kChildMark) != nullptr;
    if (!child) {
        const std::string xvfbRun = FindOnPath("xvfb-run");
        if (!xvfbRun.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            const int code = RunUnderXvfb(xvfbRun, std::string(info->test_suite_name()) + "." + info->name());
            ASSERT_EQ(code, 0) << "the render check failed under xvfb-run (see its output above)";
            // The child has made all the checks below.
            return;
        }
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY and no xvfb-run";
    }
    if (!app::DisplayAvailable()) GTEST_SKIP() << "the display cannot be opened";

    // The process id keeps runs at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("render-test-" + std::to_string(::getpid()) + ".png");
    engine::Engine engine;
    const app::RenderTestScene scene = app::BuildRenderTestScene();
    app::WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.sound = false;
    options.vsync = false;
    options.seconds = 0.1;
    options.screenshot = file;
    ASSERT_EQ(app::RunWindow(engine, options), 0);

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the checks, since a failing ASSERT returns at once and would leave the file
    // behind.
    fs::remove(file);
    app::Picture picture;
    ASSERT_TRUE(app::DecodePng(bytes, picture));
    ASSERT_EQ(picture.width, engine::Screen::width());
    ASSERT_EQ(picture.height, engine::Screen::height());

    // Picture rows are stored from the top, so y is flipped: in a picture 360 high, y = 0 reads
    // row 359. Both coordinates must lie inside the picture.
    auto pixel = [&](int x, int y) { // y from the bottom, as screen pixels are
        const std::size_t i = (static_cast<std::size_t>(picture.height - 1 - y) * static_cast<std::size_t>(picture.width) +
                               static_cast<std::size_t>(x)) * 4;
        return std::array<int, 3>{picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]};
    };
    // Each channel is cut to its top 5 bits and packed into 15, so colours that differ by a shade
    // or so mostly count as one. At 640 x 360 the 7-pixel grid takes 92 x 52 samples.
    std::set<int> colours;
    for (int y = 0; y < picture.height; y += 7)
        for (int x = 0; x < picture.width; x += 7) {
            const auto c = pixel(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        }
    EXPECT_GT(colours.size(), 20u) << "the picture looks blank";

    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(scene.marker->transform()->position());
    ASSERT_GT(at.z, 0.0f);
    const auto red = pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_GT(red[0], 200) << "at " << at.x << "," << at.y;
    EXPECT_LT(red[1], 40);
    EXPECT_LT(red[2], 40);
    // The red belongs to the marker, not to the whole picture: the sky above it is not red.
    const auto sky = pixel(picture.width / 2, picture.height - 60);
    // The marker's three limits taken together: the sky fails only if it would itself pass as
    // marker red.
    EXPECT_FALSE(sky[0] > 200 && sky[1] < 40 && sky[2] < 40);
}

} // namespace
