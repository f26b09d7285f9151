/*
 * Exercises Prefs, a static front over whichever KeyValueStore is installed, in two ways.
 * ScopedPrefs swaps in a store of its own until its scope ends, and scopes nest. Prefs::Use
 * installs a store the caller keeps owning, here one backed by a file that is reopened to see what
 * was really saved.
 */
#include "engine/platform/Prefs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

using engine::KeyValueStore;
using engine::Prefs;
using engine::ScopedPrefs;

TEST(Prefs, ScopedPrefsIsolatesAndRestores) {
    Prefs::SetInt("outer", 1);
    {
        ScopedPrefs scoped;
        EXPECT_FALSE(Prefs::HasKey("outer"));
        Prefs::SetFloat("Cash", 130.0f);
        EXPECT_EQ(scoped.store().GetFloat("Cash"), 130.0f);
        {
            ScopedPrefs inner;
            EXPECT_EQ(Prefs::GetFloat("Cash", 100.0f), 100.0f);
        }
        EXPECT_EQ(Prefs::GetFloat("Cash", 100.0f), 130.0f);
    }
    EXPECT_EQ(Prefs::GetInt("outer"), 1);
    EXPECT_FALSE(Prefs::HasKey("Cash"));
}

TEST(Prefs, OperatesOnTheInstalledStoreAndSaveFlushesIt) {
    std::string pattern = (std::filesystem::temp_directory_path() / "prefs-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    const auto file = folder / "save.db";
    {
        auto opened = KeyValueStore::Open(file);
        ASSERT_TRUE(opened.ok()) << opened.error;
        Prefs::Use(opened.store.get());
        Prefs::SetString("MarketName", "MY SHOP");
        Prefs::SetInt("PlayerXP", 12);
        EXPECT_EQ(opened.store->PendingCount(), 2u);
        Prefs::Save();
        EXPECT_EQ(opened.store->PendingCount(), 0u);
        Prefs::SetInt("PlayerXP", 13);
        Prefs::Commit();
        EXPECT_EQ(opened.store->PendingCount(), 0u);
        // Prefs was given a raw pointer, so it must let go before opened destroys the store at the
        // end of the block.
        Prefs::Use(nullptr);
    }
    auto reopened = KeyValueStore::Open(file);
    ASSERT_TRUE(reopened.ok()) << reopened.error;
    EXPECT_EQ(reopened.store->GetString("MarketName"), "MY SHOP");
    EXPECT_EQ(reopened.store->GetInt("PlayerXP"), 13);
    // Closes the database before its folder is deleted.
    reopened.store.reset();
    std::filesystem::remove_all(folder);
}
