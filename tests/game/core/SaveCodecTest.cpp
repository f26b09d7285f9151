/*
 * Pins down the JSON text that SaveCodec stores in Prefs and how that text is read back. Records
 * are written member by member from their FIELDS list, and lists go inside an object with one list
 * member. Reading gives a result that is ok, failed with an error text, or neither. LoadRecordOr
 * and LoadRecordListOr build on this and turn an unusable text into the fallback plus a log entry.
 * Tests on the fixture store values through Prefs and read errors from its LogCapture.
 */
#include "game/core/SaveCodec.hpp"

#include "game/core/CustomerDemand.hpp"
#include "game/core/CustomerState.hpp"
#include "game/core/PaymentState.hpp"
#include "game/core/ProductAmounts.hpp"
#include "game/core/ProductType.hpp"
#include "game/core/SharedPref.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using engine::ScopedPrefs;
using game::CustomerDemand;
using game::LoadRecordListOr;
using game::LoadRecordOr;
using game::ProductAmounts;
using game::ProductType;
using game::SaveCodec;

namespace {

/// A record shaped like a shelf: nested record, lists of references and of records.
struct ShelfLike {
    bool isOccupied = false;
    std::int32_t currentItemIndex = 0;
    std::vector<engine::Ref<engine::Sprite>> objectT;
    ProductAmounts product;
    float currentItemPrice = 0.0f;
    std::vector<CustomerDemand> demands;
    game::PaymentState payment = game::PaymentState::cash;
    game::CustomerState state = game::CustomerState::none;

    // The order in this list is the order of the members in the saved text, so changing it changes
    // the format.
    FIELDS(isOccupied, currentItemIndex, objectT, product, currentItemPrice, demands, payment, state)
    bool operator==(const ShelfLike&) const = default;
};

class OtherAsset : public engine::Object {};

// Members are written even at their default value, whole floats keep one decimal as 0.0, and an
// empty reference is null.
constexpr const char* kEmptyProduct =
    R"({"name":"","arabicName":"","portugueseName":"","myProductType":0,"totalAmount":0,"deliveryTime":0.0,)"
    R"("myPrice":0.0,"myItemPrice":0.0,"marketPrice":0.0,"maxMarketPrice":0.0,"isCompleted":false,)"
    R"("isPlaced":false,"deliveryNum":0,"mySprite":null,"light":0})";

// Fills most members with values other than their defaults, so that one lost on the way shows up
// in a comparison. Values such as 0.1f and 2.3f have no exact binary form and exercise the float
// text too.
ProductAmounts GrayCoatDelivery() {
    ProductAmounts p;
    p.myProductType = ProductType::GrayCoat;
    p.totalAmount = 2;
    p.deliveryTime = 0.1f;
    p.myPrice = 12.5f;
    p.myItemPrice = 1.1f;
    p.marketPrice = 2.3f;
    p.maxMarketPrice = 3.0f;
    p.isCompleted = true;
    p.deliveryNum = 4;
    p.light = 7;
    return p;
}

class SaveCodecTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
};

} // namespace

// Saves hold the number of a product, so inserting or reordering enumerators would turn stored
// goods into other goods. The count 53 is one more than the last number, 52.
TEST(ProductTypes, KeepTheirSavedNumbers) {
    EXPECT_EQ(static_cast<int>(ProductType::Flour), 0);
    EXPECT_EQ(static_cast<int>(ProductType::AppleJuice), 17);
    EXPECT_EQ(static_cast<int>(ProductType::Shelf), 28);
    EXPECT_EQ(static_cast<int>(ProductType::yellowShirt), 31);
    EXPECT_EQ(static_cast<int>(ProductType::PurpleShirtT), 36);
    EXPECT_EQ(static_cast<int>(ProductType::GrayCoat), 52);
    EXPECT_EQ(EnumValueCount(ProductType{}), 53);
}

TEST_F(SaveCodecTest, FlagIsTrueOnlyForStoredOne) {
    struct Case {
        const char* name;
        void (*store)();
        bool expected;
    };
    // Lambdas without captures convert to the plain function pointer in Case. The rows include
    // other integers and a one stored under another type, none of which count as true.
    const Case cases[] = {
        {"absent", [] {}, false},
        {"1", [] { Prefs::SetInt("f", 1); }, true},
        {"0", [] { Prefs::SetInt("f", 0); }, false},
        {"2", [] { Prefs::SetInt("f", 2); }, false},
        {"-1", [] { Prefs::SetInt("f", -1); }, false},
        {"float 1", [] { Prefs::SetFloat("f", 1.0f); }, false},
        {"string 1", [] { Prefs::SetString("f", "1"); }, false},
    };
    for (const Case& c : cases) {
        ScopedPrefs fresh;
        c.store();
        EXPECT_EQ(SaveCodec::GetFlag("f"), c.expected) << c.name;
    }
    SaveCodec::SetFlag(game::SharedPref::ShopOpenStatus, true);
    // The default of -1 is neither flag value, so a key that was not written would fail here as
    // well.
    EXPECT_EQ(Prefs::GetInt("ShopOpenStatus", -1), 1);
    SaveCodec::SetFlag(game::SharedPref::ShopOpenStatus, false);
    EXPECT_EQ(Prefs::GetInt("ShopOpenStatus", -1), 0);
}

TEST_F(SaveCodecTest, RecordIsCompactJsonInDeclaredOrder) {
    EXPECT_EQ(SaveCodec::Encode(ProductAmounts{}), kEmptyProduct);

    ProductAmounts p = GrayCoatDelivery();
    p.name = "Gray \"Coat\"\n";
    EXPECT_EQ(SaveCodec::Encode(p),
              R"({"name":"Gray \"Coat\"\n","arabicName":"","portugueseName":"","myProductType":52,"totalAmount":2,)"
              R"("deliveryTime":0.1,"myPrice":12.5,"myItemPrice":1.1,"marketPrice":2.3,"maxMarketPrice":3.0,)"
              R"("isCompleted":true,"isPlaced":false,"deliveryNum":4,"mySprite":null,"light":7})");
    EXPECT_EQ(SaveCodec::Encode(CustomerDemand{ProductType::Milk, 3}), R"({"type":7,"amount":3})");
}

TEST_F(SaveCodecTest, ListIsWrappedInOneListMember) {
    SaveCodec::SetRecordList<CustomerDemand>("k", {{ProductType::Eggs, 1}, {ProductType::GrayCoat, 2}});
    EXPECT_EQ(Prefs::GetString("k"), R"({"list":[{"type":11,"amount":1},{"type":52,"amount":2}]})");
    // The element type is spelled out because it cannot be deduced from empty braces. An empty
    // list still writes a text, which keeps it apart from an absent key.
    SaveCodec::SetRecordList<ProductAmounts>(game::SharedPref::PendingDeliveries, {});
    EXPECT_EQ(Prefs::GetString("PendingDeliveries"), R"({"list":[]})");
}

TEST_F(SaveCodecTest, PendingDeliveryRoundTripsWithItsProductNumber) {
    const std::vector<ProductAmounts> saved = {GrayCoatDelivery(), ProductAmounts{}};
    SaveCodec::SetRecordList(game::SharedPref::PendingDeliveries, saved);
    // Looks at the stored text itself, since a round trip would also pass if the enum were written
    // in another form.
    EXPECT_NE(Prefs::GetString("PendingDeliveries").find(R"("myProductType":52)"), std::string::npos);

    const auto read = SaveCodec::GetRecordList<ProductAmounts>("PendingDeliveries", {});
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.value->size(), 2u);
    EXPECT_EQ((*read.value)[0], saved[0]);
    EXPECT_EQ((*read.value)[0].myProductType, ProductType::GrayCoat);
    EXPECT_EQ((*read.value)[1], saved[1]);
}

TEST_F(SaveCodecTest, FloatsAreShortestAndReadBackBitForBit) {
    // 16777217 is 2 to the 24th plus 1 and has no float of its own, so the literal already holds
    // 16777216. The largest float and the smallest denormal cover both ends of the range.
    const float values[] = {0.1f, 0.3f, 1.0f / 3.0f, 99.99f, 100.0f, -0.0f, 16777217.0f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    for (const float value : values) {
        ProductAmounts p;
        p.marketPrice = value;
        const std::string text = SaveCodec::Encode(p);
        const auto back = SaveCodec::Decode<ProductAmounts>(text);
        ASSERT_TRUE(back.ok()) << text << ": " << back.error;
        // Comparing bits catches a lost sign of zero, because -0.0f == 0.0f is true.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.value->marketPrice), std::bit_cast<std::uint32_t>(value)) << text;
    }
    ProductAmounts p;
    p.myPrice = 0.1f;
    p.myItemPrice = 99.99f;
    const std::string text = SaveCodec::Encode(p);
    // The comma after the number matters: a longer text such as 0.10000000149 would not match.
    EXPECT_NE(text.find(R"("myPrice":0.1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("myItemPrice":99.99,)"), std::string::npos) << text;
}

// JSON has no literal for infinity or NaN, so null is written. Which of the two it was is lost:
// infinity goes in and NaN comes back, and isnan is needed because NaN does not equal itself.
TEST_F(SaveCodecTest, NonFiniteFloatIsWrittenAsNullAndReadAsNaN) {
    ProductAmounts p;
    p.deliveryTime = std::numeric_limits<float>::infinity();
    const std::string text = SaveCodec::Encode(p);
    EXPECT_NE(text.find(R"("deliveryTime":null)"), std::string::npos) << text;
    const auto back = SaveCodec::Decode<ProductAmounts>(text);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_TRUE(std::isnan(back.value->deliveryTime));
}

TEST_F(SaveCodecTest, NestedRecordsListsAndEnumsRoundTrip) {
    ShelfLike shelf;
    shelf.isOccupied = true;
    shelf.currentItemIndex = 5;
    shelf.product = GrayCoatDelivery();
    shelf.product.name = "Coat \xD9\x85";
    shelf.currentItemPrice = 2.5f;
    shelf.demands = {{ProductType::Flour, 1}, {ProductType::Shelf, 9}};
    shelf.payment = game::PaymentState::card;
    shelf.state = game::CustomerState::goingOut;
    SaveCodec::SetRecord("Rack1ShelfDataShelf3", shelf);

    const std::string text = Prefs::GetString("Rack1ShelfDataShelf3");
    EXPECT_TRUE(text.starts_with(R"({"isOccupied":true,"currentItemIndex":5,"objectT":[],"product":{"name":"Coat )"))
        << text;
    // Enums are stored as numbers, here 28 for Shelf, 1 for card and 3 for goingOut.
    EXPECT_TRUE(text.ends_with(R"("currentItemPrice":2.5,"demands":[{"type":0,"amount":1},{"type":28,"amount":9}],)"
                               R"("payment":1,"state":3})"))
        << text;

    const auto read = SaveCodec::GetRecord("Rack1ShelfDataShelf3", ShelfLike{});
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.value, shelf);
}

// Absence counts as success, so ok does not tell a caller whether the value was stored or came
// from the default.
TEST_F(SaveCodecTest, AbsentKeyGivesACopyOfTheDefault) {
    ProductAmounts fallback = GrayCoatDelivery();
    auto read = SaveCodec::GetRecord("missing", fallback);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read.value, fallback);
    read.value->totalAmount = 99;
    EXPECT_EQ(fallback.totalAmount, 2) << "changing the result leaves the default alone";

    std::vector<CustomerDemand> defaults = {{ProductType::Oil, 2}};
    auto list = SaveCodec::GetRecordList("missing", defaults);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(*list.value, defaults);
    EXPECT_FALSE(Prefs::HasKey("missing")) << "reading never writes";
}

TEST_F(SaveCodecTest, StoredEmptyListIsEmptyNotTheDefault) {
    Prefs::SetString("PendingDeliveries", R"({"list":[]})");
    // The default holds one delivery, so an empty result must come from the stored text.
    const auto read = SaveCodec::GetRecordList<ProductAmounts>("PendingDeliveries", {GrayCoatDelivery()});
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.value->empty());
}

// A record read has a third outcome next to ok and failed, where neither is true. A list read of
// the same empty text reports a failure.
TEST_F(SaveCodecTest, StoredEmptyStringIsNoneForARecordAndAFailureForAList) {
    Prefs::SetString("k", "");
    const auto record = SaveCodec::GetRecord("k", GrayCoatDelivery());
    EXPECT_FALSE(record.ok());
    EXPECT_FALSE(record.failed()) << "none, not an error";
    const auto list = SaveCodec::GetRecordList<ProductAmounts>("k", {});
    EXPECT_FALSE(list.ok());
    EXPECT_TRUE(list.failed());
}

TEST_F(SaveCodecTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    // The unknown member holds nested data, so skipping it means parsing past a whole array. The
    // members after it are read correctly just when the skip ends at the right place.
    const auto read = SaveCodec::Decode<ProductAmounts>(R"({"future":[1,{"x":2}],"myProductType":52,"light":3})");
    ASSERT_TRUE(read.ok()) << read.error;
    ProductAmounts expected;
    expected.myProductType = ProductType::GrayCoat;
    expected.light = 3;
    EXPECT_EQ(*read.value, expected);
    EXPECT_TRUE(SaveCodec::Decode<ProductAmounts>("{}").ok());
    EXPECT_TRUE(SaveCodec::Decode<ProductAmounts>(" \n{ \"light\" : 1 }\t").ok()) << "whitespace is allowed";
}

TEST_F(SaveCodecTest, TextThatIsNotTheRecordFailsWithAReason) {
    // This many open brackets would exhaust the stack of a parser that recurses without a depth
    // limit. The row that puts them under an unknown member checks the same while a value is being
    // skipped.
    const std::string deep(100000, '[');
    // The integer rows lie just outside 32 bits: 2147483648 is one above the maximum and
    // -2147483649 one below the minimum. 18446744073709551615 is 2 to the 64th minus 1, which a
    // narrowing cast would turn into -1. The last row is an ordinary literal, not a raw one,
    // because its escapes must become real bytes.
    const std::string cases[] = {
        "{",
        "not json",
        "{\"name\":\"a\"} trailing",
        "[]",
        "null",
        "42",
        "\"text\"",
        deep,
        R"({"future":)" + deep,
        R"({"future":[1,]})",
        R"({"light":1,})",
        R"({"light":01})",
        R"({"name":"\ud800"})",
        R"({"name":"tab	inside"})",
        R"({"name":5})",
        R"({"name":null})",
        R"({"myProductType":53})",
        R"({"myProductType":-1})",
        R"({"myProductType":"GrayCoat"})",
        R"({"totalAmount":2147483648})",
        R"({"totalAmount":-2147483649})",
        R"({"totalAmount":18446744073709551615})",
        R"({"totalAmount":1.5})",
        R"({"isPlaced":1})",
        R"({"deliveryTime":"1"})",
        R"({"mySprite":5})",
        "{\"name\":\"\xff\xfe\"}",
    };
    for (const std::string& text : cases) {
        // Both flags are checked because an empty record text is neither ok nor failed, and none
        // of these texts may end in that state. The output is cut to 60 characters as two rows are
        // huge.
        const auto read = SaveCodec::Decode<ProductAmounts>(text);
        EXPECT_FALSE(read.ok()) << text.substr(0, 60);
        EXPECT_TRUE(read.failed()) << text.substr(0, 60);
    }
    const auto typed = SaveCodec::Decode<ProductAmounts>(R"({"myProductType":53})");
    EXPECT_NE(typed.error.find("myProductType"), std::string::npos) << typed.error;

    const std::string lists[] = {R"({"list":{}})", R"({"list":[1]})", R"({"list":[{"type":"x"}]})",
                                 R"({"list":[{"amount":1.5}]})", R"({"lists":[]})", "[]"};
    for (const std::string& text : lists) {
        const auto read = SaveCodec::DecodeList<CustomerDemand>(text);
        // A holder without "list" decodes as an empty list (missing member), every other case fails.
        if (text == R"({"lists":[]})") {
            ASSERT_TRUE(read.ok());
            EXPECT_TRUE(read.value->empty());
        } else {
            EXPECT_TRUE(read.failed()) << text;
        }
    }
    // The first element is valid and the second is not, so the path in the error has to carry the
    // zero-based index 1.
    const auto nested = SaveCodec::DecodeList<CustomerDemand>(R"({"list":[{"type":1},{"type":99}]})");
    EXPECT_NE(nested.error.find("list[1].type"), std::string::npos) << nested.error;
}

// Broken JSON gives a byte offset counted from zero, while valid JSON of the wrong kind gives the
// kind that was found. In {"isPlaced":fals} the text before the value takes 12 bytes, so the error
// points at byte 12. A wrong kind inside a record is prefixed with its member name.
TEST_F(SaveCodecTest, FailureSaysWhatWasFound) {
    // A word that only starts like a literal is reported as the text it is, not as the literal.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"not json at all", "not valid JSON at byte 0: expected an object, found 'n'"},
        {"nullify", "not valid JSON at byte 0: expected an object, found 'n'"},
        {"  falsehood", "not valid JSON at byte 2: expected an object, found 'f'"},
        {"null", "expected an object, found null"},
        {"true", "expected an object, found true or false"},
        {R"({"isPlaced":fals})", "not valid JSON at byte 12: expected true or false, found 'f'"},
        {R"({"name":nope})", "not valid JSON at byte 8: expected a string, found 'n'"},
        {R"({"name":null})", "member \"name\": expected a string, found null"},
        {R"({"totalAmount":t})", "not valid JSON at byte 15: expected an integer, found 't'"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaveCodec::Decode<ProductAmounts>(c.text).error, c.error) << c.text;
}

TEST_F(SaveCodecTest, StringsEscapeAndUnescape) {
    ProductAmounts p;
    p.name = std::string("q\"b\\s/\n\r\t\b\f\x01\x1f\x7f", 14) + "\xD9\x85\xF0\x9F\x98\x80";
    const std::string text = SaveCodec::Encode(p);
    // Quote, backslash and control characters are escaped, with the short forms where JSON has
    // them. The slash, 0x7f and the UTF-8 bytes go out unchanged.
    EXPECT_TRUE(text.starts_with(R"({"name":"q\"b\\s/\n\r\t\b\f\u0001\u001f)" "\x7f\xD9\x85\xF0\x9F\x98\x80\",")) << text;
    const auto back = SaveCodec::Decode<ProductAmounts>(text);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.value->name, p.name);

    // Reading accepts escapes that writing does not use, such as the escaped slash. The surrogate
    // pair joins into one four-byte character, and the escaped zero becomes a real zero byte.
    const auto escaped = SaveCodec::Decode<ProductAmounts>(R"({"name":"\u00e9\u0645\ud83d\ude00\/\u0000"})");
    ASSERT_TRUE(escaped.ok()) << escaped.error;
    // The explicit length keeps the final zero byte, at which a plain C string would end: 2 + 2 +
    // 4 bytes for three characters, then the slash and the zero make 10.
    EXPECT_EQ(escaped.value->name, std::string("\xC3\xA9\xD9\x85\xF0\x9F\x98\x80/\0", 10));
}

TEST_F(SaveCodecTest, BadUtf8IsSavedWithReplacementsInsteadOfFailing) {
    ProductAmounts p;
    // The byte 0xe9 opens a multi-byte UTF-8 sequence that does not continue. It is saved as the
    // replacement character EF BF BD, so the text stays readable although the byte itself is lost.
    p.name = "Caf\xe9";
    const std::string text = SaveCodec::Encode(p);
    EXPECT_NE(text.find("\"name\":\"Caf\xEF\xBF\xBD\""), std::string::npos) << text;
    EXPECT_TRUE(SaveCodec::Decode<ProductAmounts>(text).ok());
}

TEST_F(SaveCodecTest, UnreadableTextFallsBackLogsAndStaysStored) {
    const std::string stored = R"({"isOccupied":"yes"})";
    Prefs::SetString("Rack1ShelfDataShelf3", stored);
    ShelfLike fallback;
    fallback.currentItemIndex = 3;

    const ShelfLike read = LoadRecordOr("Rack1ShelfDataShelf3", fallback);
    EXPECT_EQ(read, fallback);
    // The assertion keeps lines()[0] from being read on an empty log. The message must name both
    // the key and the member that could not be read.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("Rack1ShelfDataShelf3"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("isOccupied"), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(Prefs::GetString("Rack1ShelfDataShelf3"), stored);
    EXPECT_EQ(prefs.store().PendingCount(), 1u) << "only the test's own write is pending";

    log.Clear();
    Prefs::SetString("PendingDeliveries", "");
    const auto list = LoadRecordListOr<ProductAmounts>("PendingDeliveries", {GrayCoatDelivery()});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], GrayCoatDelivery());
    EXPECT_TRUE(log.ContainsFragment("PendingDeliveries", LogLevel::Error));
    // The default text tells a stored empty string from a removed key.
    EXPECT_EQ(Prefs::GetString("PendingDeliveries", "absent"), "");

    log.Clear();
    Prefs::SetString("k", "");
    // GetRecord does not mark this text as failed, yet LoadRecordOr still logs a line and returns
    // the fallback.
    EXPECT_EQ(LoadRecordOr("k", fallback), fallback);
    EXPECT_EQ(log.lines().size(), 1u) << "an empty record text is reported too";
}

TEST_F(SaveCodecTest, ReadableTextLogsNothing) {
    SaveCodec::SetRecord("p", GrayCoatDelivery());
    EXPECT_EQ(LoadRecordOr("p", ProductAmounts{}), GrayCoatDelivery());
    EXPECT_EQ(LoadRecordOr("absent", GrayCoatDelivery()), GrayCoatDelivery());
    EXPECT_TRUE(LoadRecordListOr<ProductAmounts>("absent", {}).empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveCodecTest, ReferencesResolveWithinTheRunOnly) {
    auto sprite = std::make_unique<engine::Sprite>();
    auto other = std::make_unique<OtherAsset>();
    ShelfLike shelf;
    // The same sprite twice with an empty entry between shows that a handle can repeat and that
    // null keeps its place in the list.
    shelf.objectT = {sprite.get(), nullptr, sprite.get()};
    shelf.product.mySprite = sprite.get();
    const std::string text = SaveCodec::Encode(shelf);
    EXPECT_NE(text.find(R"("objectT":[{"ref":)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(},null,{"ref":)"), std::string::npos) << text;

    const auto same = SaveCodec::Decode<ShelfLike>(text);
    ASSERT_TRUE(same.ok()) << same.error;
    ASSERT_EQ(same.value->objectT.size(), 3u);
    EXPECT_EQ(same.value->objectT[0].get(), sprite.get());
    EXPECT_EQ(same.value->objectT[1].get(), nullptr);
    EXPECT_EQ(same.value->objectT[2].get(), sprite.get());
    EXPECT_EQ(same.value->product.mySprite.get(), sprite.get());
    EXPECT_EQ(SaveCodec::Encode(*same.value), text) << "the same object keeps its handle";

    // A handle naming an object of another type, an unknown handle, a handle of a destroyed object.
    engine::Ref<OtherAsset> otherRef = other.get();
    struct Holder {
        engine::Ref<OtherAsset> target;
        FIELDS(target)
    };
    const std::string otherText = SaveCodec::Encode(Holder{otherRef});
    // Cuts the handle out of the one-member record. For {"target":{"ref":5}} the first colon is at
    // index 9 and the size is 20, so 9 characters from index 10 are taken. That leaves {"ref":5}
    // without the outer brace.
    const std::string otherHandle = otherText.substr(otherText.find(':') + 1, otherText.size() - otherText.find(':') - 2);
    const auto wrongType = SaveCodec::Decode<ProductAmounts>(R"({"mySprite":)" + otherHandle + "}");
    ASSERT_TRUE(wrongType.ok()) << wrongType.error;
    EXPECT_FALSE(wrongType.value->mySprite);

    // Relies on no live Sprite having handle 1. A reference that cannot be resolved comes back
    // empty and does not make the record fail.
    const auto unknown = SaveCodec::Decode<ProductAmounts>(R"({"mySprite":{"ref":1}})");
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown.value->mySprite);

    // The text still carries the old handle after the sprite is gone, and decoding must give an
    // empty reference, not a dangling pointer.
    sprite.reset();
    const auto destroyed = SaveCodec::Decode<ShelfLike>(text);
    ASSERT_TRUE(destroyed.ok());
    EXPECT_FALSE(destroyed.value->objectT[0]);
    EXPECT_FALSE(destroyed.value->product.mySprite);
}
