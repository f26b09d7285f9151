/*
 * Exercises shared helpers: the two singleton bases, the search for components across scenes, the
 * polling waiter, the product catalogue and the names of product types. Tests that touch objects
 * or routines create an Engine first, because GameObject, SceneManager, Time and Routines are
 * reached through static calls.
 */
#include "engine/core/Engine.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/MyExtensions.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"
#include "game/customers/AsyncWaiter.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

using namespace engine;
using namespace game;

namespace {

class Counter : public Singleton<Counter> {};
class Keeper : public SingletonDoNotDestroy<Keeper> {};
class Tag : public Component {};

TEST(SingletonBases, FindThenCreateAndKeepOneAcrossScenes) {
    Engine engine;
    SceneManager::Register(1, "One", [](Scene&) {});
    GameObject* inactive = GameObject::Create("Sleeping");
    inactive->AddComponent<Counter>();
    inactive->SetActive(false);
    Counter* created = Counter::Instance(); // an inactive instance is not found
    EXPECT_EQ(created->name(), "Counter");
    EXPECT_EQ(Counter::Instance(), created);

    Keeper* first = GameObject::Create("KeeperA")->AddComponent<Keeper>();
    // Held as a Ref because adding the component destroys the newcomer's object, and a raw pointer
    // could not be tested afterwards.
    Ref<GameObject> second = GameObject::Create("KeeperB");
    second->AddComponent<Keeper>();
    EXPECT_FALSE(second); // the newcomer destroyed its own object
    SceneManager::LoadScene(1);
    engine.Frame();
    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_NE(Counter::Instance(), created); // a scene singleton goes with its scene
}

TEST(FindAllTypes, SceneBySceneRootByRootDepthFirstIncludingInactive) {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    GameObject* a1 = GameObject::Create("A1", a->transform());
    GameObject* a11 = GameObject::Create("A11", a1->transform());
    GameObject* b = GameObject::Create("B");
    // Tags are added out of hierarchy order, so the expected A, A1, A11, B must come from walking
    // the tree and not from the order of creation.
    for (GameObject* go : {b, a11, a, a1}) go->AddComponent<Tag>();
    a1->SetActive(false);
    std::vector<std::string> names;
    for (Tag* t : MyExtensions::FindAllTypes<Tag>()) names.push_back(t->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "A11", "B"}));
    const int array[] = {3, 1, 2};
    EXPECT_EQ(MyExtensions::ToList(array), (std::vector<int>{3, 1, 2}));
}

TEST(AsyncWaiter, TestsAtOnceThenEveryHundredMillisecondsOfRealTime) {
    Engine engine;
    int tests = 0;
    bool ready = false, done = false;
    Time::SetTimeScale(0.0f); // real time, not game time
    // State goes in as reference parameters, not captures: the coroutine frame keeps its
    // parameters, while the temporary lambda is gone after this statement.
    Routines::Start([](int& n, bool& r, bool& d) -> Task {
        co_await AsyncWaiter::WaitUntilAsync([&] {
            ++n;
            return r;
        });
        d = true;
    }(tests, ready, done));
    EXPECT_EQ(tests, 1);
    engine.RunFor(0.09);
    EXPECT_EQ(tests, 1);
    // 90 ms plus 50 ms crosses the 100 ms mark once, so exactly one more test has run.
    engine.RunFor(0.05);
    EXPECT_EQ(tests, 2);
    ready = true; // seen at the next test, 100 ms after the last one
    engine.RunFor(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(tests, 3);

    bool immediate = false;
    Routines::Start([](bool& d) -> Task {
        co_await AsyncWaiter::WaitUntilAsync([] { return true; });
        d = true;
    }(immediate));
    // A condition that already holds lets the routine finish inside Start, without a frame.
    EXPECT_TRUE(immediate);
}

TEST(AllProducts, LookupsTakeTheFirstMatchAndTemplatesCopyTheirProduct) {
    Engine engine;
    GameObject* templates = GameObject::Create("Templates");
    templates->SetActive(false);
    auto* catalogue = GameObject::Create("Catalogue")->AddComponent<AllProducts>();
    ProductAmounts milk{.name = "Milk", .myProductType = ProductType::Milk, .myPrice = 12.5f};
    ProductAmounts milk2 = milk;
    milk2.myPrice = 99.0f;
    // Two products of one type, priced 12.5 and 99, show which one a lookup returns.
    catalogue->allProducts = {milk, milk2};
    auto* item = GameObject::Create("MilkItem", templates->transform())->AddComponent<Product>();
    item->product = milk;
    catalogue->allProductObjects = {item};

    EXPECT_FLOAT_EQ(AllProducts::FindProduct(ProductType::Milk)->myPrice, 12.5f);
    EXPECT_EQ(AllProducts::FindProduct(ProductType::GrayCoat), nullptr);
    Product* found = AllProducts::FindProductObject(ProductType::Milk);
    ASSERT_EQ(found, item);
    Product* copy = Instantiate(found);
    EXPECT_EQ(copy->product.name, "Milk");
    EXPECT_EQ(copy->product.myProductType, ProductType::Milk);
    // The template sits under an inactive parent, so this holds just because the copy is not
    // placed under that parent.
    EXPECT_TRUE(copy->gameObject()->activeInHierarchy());
}

TEST(ProductTypeName, NamesEveryValueAsSpelledAndNothingOutsideTheRange) {
    EXPECT_EQ(ProductTypeName(ProductType::Flour), "Flour");
    EXPECT_EQ(ProductTypeName(ProductType::yellowShirt), "yellowShirt");
    EXPECT_EQ(ProductTypeName(ProductType::Shelf), "Shelf");
    EXPECT_EQ(ProductTypeName(ProductType::GrayCoat), "GrayCoat");
    EXPECT_EQ(ProductTypeName(static_cast<ProductType>(53)), "");
    EXPECT_EQ(ProductTypeName(static_cast<ProductType>(-1)), "");
    // A set drops duplicates, so two equal names among the 53 values would leave it with fewer
    // entries.
    std::set<std::string_view> names;
    for (int i = 0; i < EnumValueCount(ProductType{}); ++i) names.insert(ProductTypeName(static_cast<ProductType>(i)));
    EXPECT_EQ(names.size(), 53u); // none empty or repeated
    EXPECT_FALSE(names.contains(""));
}

} // namespace
