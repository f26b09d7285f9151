/*
 * Shows how the two picture components use the saved language index as a position in their own
 * list of sprites. A UI image is updated when its object is enabled and again when the manager
 * runs LocalizeAll, while a world picture is updated on enabling only. The tests keep an object
 * inactive until its sprites are filled, so the first choice is made from a finished list. An
 * index past the end of the list leaves the current picture and logs an error.
 */
#include "game/localisation/ImageLocalisation.hpp"

#include "LocalisationTestSupport.hpp"
#include "engine/core/SpriteRenderer.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/LocalizaSprite.hpp"
#include "game/localisation/Localization.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using engine::Prefs;

namespace {

struct Pictures : l10ntest::EngineFixture {
    // Owns the sprites; the components are filled from raw pointers to them, so they have to stay
    // here while a test runs.
    std::vector<std::unique_ptr<engine::Sprite>> sprites;
    Pictures() {
        for (const char* name : {"en", "ar", "pt"}) {
            sprites.push_back(std::make_unique<engine::Sprite>());
            sprites.back()->name = name;
        }
    }
    // A template because both component types have a `sprites` list. The order gives the language
    // index: 0 is "en", 1 is "ar", 2 is "pt". `count` must not exceed the three sprites made
    // above.
    template <class T>
    void Fill(T* component, std::size_t count = 3) {
        for (std::size_t i = 0; i < count; ++i) component->sprites.emplace_back(sprites[i].get());
    }
};

TEST_F(Pictures, UiImageFollowsTheSavedLanguageOnEnableAndAtLocalizeAll) {
    Prefs::SetInt(game::SharedPref::myLanguage, 1);
    auto* object = engine::GameObject::Create("Flag");
    object->SetActive(false);
    auto* image = object->AddComponent<engine::Image>();
    Fill(object->AddComponent<game::ImageLocalisation>());
    object->SetActive(true);
    EXPECT_EQ(image->sprite->name, "ar");

    auto* manager = engine::GameObject::Create("Localization")->AddComponent<game::Localization>();
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    manager->LocalizeAll(game::CurrentLanguage::English); // pictures read the saved index, not the argument
    EXPECT_EQ(image->sprite->name, "pt");
}

TEST_F(Pictures, MissingPictureForTheLanguageLeavesTheImageAndSaysWhy) {
    Prefs::SetInt(game::SharedPref::myLanguage, 2);
    auto* object = engine::GameObject::Create("Flag");
    object->SetActive(false);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = sprites[0].get();
    // Two pictures cover the indices 0 and 1 only, so the saved index 2 finds none.
    Fill(object->AddComponent<game::ImageLocalisation>(), 2);
    object->SetActive(true);
    EXPECT_EQ(image->sprite->name, "en");
    EXPECT_TRUE(log.ContainsFragment("no picture for language index 2", engine::LogLevel::Error));
}

TEST_F(Pictures, WorldPictureChangesOnlyWhenReEnabled) {
    auto* object = engine::GameObject::Create("Poster");
    object->SetActive(false);
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    Fill(object->AddComponent<game::LocalizaSprite>());
    object->SetActive(true);
    EXPECT_EQ(renderer->sprite->name, "en");

    auto* manager = engine::GameObject::Create("Localization")->AddComponent<game::Localization>();
    Prefs::SetInt(game::SharedPref::myLanguage, 1);
    manager->LocalizeAll(game::CurrentLanguage::Arabic);
    // The saved index is already 1 here, yet LocalizeAll does not reach the renderer.
    EXPECT_EQ(renderer->sprite->name, "en");
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(renderer->sprite->name, "ar");
}

} // namespace
