/*
 * Pins down the text that FormatSaveDump makes of a KeyValueStore: one line per key, holding key,
 * type and value parted by tabs. Because tabs and newlines carry the structure, those inside the
 * text are escaped. The stores live in memory, and whole dumps are compared, so a change of order
 * or spacing fails too.
 */
#include "engine/platform/SaveDump.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using engine::FormatSaveDump;
using engine::KeyValueStore;

TEST(SaveDump, EmptyStoreGivesNothing) { EXPECT_EQ(FormatSaveDump(*KeyValueStore::InMemory()), ""); }

TEST(SaveDump, OneSortedLinePerKeyWithTypeAndValue) {
    auto store = KeyValueStore::InMemory();
    store->SetFloat("Cash", 130.0f);
    store->SetInt("Light", -40);
    store->SetString("MarketName", "CLOTH SHOP");
    store->SetInt("BoosterAmount", 3);
    // An empty value still gets its line, which then ends in the tab after the type.
    store->SetString("UserName", "");
    store->SetInt("a", 1); // lower case sorts after every upper-case key
    EXPECT_EQ(FormatSaveDump(*store), "BoosterAmount\tint\t3\n"
                                      "Cash\tfloat\t130\n"
                                      "Light\tint\t-40\n"
                                      "MarketName\tstring\tCLOTH SHOP\n"
                                      "UserName\tstring\t\n"
                                      "a\tint\t1\n");
}

TEST(SaveDump, FloatsInShortestRoundTripForm) {
    struct Case {
        float value;
        const char* text;
    };
    // The shortest digits that read back as the same float: 0.1f needs just 0.1, while a third
    // takes eight digits. Negative zero keeps its sign.
    const Case cases[] = {
        {0.1f, "0.1"},
        {0.3f, "0.3"},
        {1.0f / 3.0f, "0.33333334"},
        {-0.0f, "-0"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases) {
        auto store = KeyValueStore::InMemory();
        store->SetFloat("f", c.value);
        EXPECT_EQ(FormatSaveDump(*store), std::string("f\tfloat\t") + c.text + "\n") << c.text;
    }
}

TEST(SaveDump, EscapesKeepEveryEntryOnItsLine) {
    auto store = KeyValueStore::InMemory();
    store->SetString("multi\nline", "tab\there\r\nback\\slash");
    // The backslash is doubled in the dump, so this literal \t reads differently from an escaped
    // tab.
    store->SetString("plain", "\\t is not a tab");
    EXPECT_EQ(FormatSaveDump(*store), "multi\\nline\tstring\ttab\\there\\r\\nback\\\\slash\n"
                                      "plain\tstring\t\\\\t is not a tab\n");
}

TEST(SaveDump, RecordTextIsWrittenAsStored) {
    auto store = KeyValueStore::InMemory();
    store->SetString("PendingDeliveries", R"({"list":[{"name":"Flour","myProductType":0}]})");
    EXPECT_EQ(FormatSaveDump(*store), "PendingDeliveries\tstring\t{\"list\":[{\"name\":\"Flour\",\"myProductType\":0}]}\n");
}
