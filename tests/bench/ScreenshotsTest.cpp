// The screenshot driver's pictures of this build (rendered by the CTest fixture into the build
// folder) against the references kept beside this file. Remake the references with
// scripts/remake-screenshots when a change is meant to alter the pictures.

#include "bench/ImageCompare.hpp"

#include <gtest/gtest.h>

namespace {

struct Shot {
    const char* name;
    bench::ImageTolerance tolerance; ///< exact unless a change is meant to alter its pixels
};

// Distant products and customers are drawn with simpler meshes, and customers' rounded parts
// with fewer segments: their silhouettes move by a pixel here and there (about 0.25 % of the
// picture in today's views), the rest stays exact.
constexpr bench::ImageTolerance kFarMeshes{8, 0.005};

const Shot kShots[] = {
    {"store-day.png", kFarMeshes},
    {"store-evening.png", kFarMeshes},
    {"checkout.png", kFarMeshes},
    {"payment-cash.png", kFarMeshes},
    {"glass-front.png", {}},
};

TEST(Screenshots, MatchTheReferences) {
    const std::filesystem::path references = std::filesystem::path(SUPERMARKET_SOURCE_DIR) / "tests/bench/screenshots";
    const std::filesystem::path rendered = std::filesystem::path(SUPERMARKET_BINARY_DIR) / "screenshots";
    for (const Shot& shot : kShots) {
        SCOPED_TRACE(shot.name);
        std::string error;
        const auto expected = bench::ReadPng(references / shot.name, error);
        ASSERT_TRUE(expected) << error;
        const auto actual = bench::ReadPng(rendered / shot.name, error);
        ASSERT_TRUE(actual) << error << " (rendered by the screenshots.render test)";
        const bench::ImageDifference d = bench::CompareImages(*expected, *actual, shot.tolerance.perChannel);
        EXPECT_TRUE(d.Within(shot.tolerance))
            << (d.sameSize ? "" : "sizes differ; ") << d.differing << " of " << d.total << " pixels differ by more than "
            << shot.tolerance.perChannel << " (largest difference " << d.largest << "), allowed fraction "
            << shot.tolerance.maxFraction;
    }
}

} // namespace
