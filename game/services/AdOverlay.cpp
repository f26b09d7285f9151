#include "game/services/AdOverlay.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/AdNetwork.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/services/AdsManager.hpp"

#include <string>

namespace game {

using engine::Color;
using engine::RectSpec;
namespace ui = engine::UiBuilder;

void AdOverlay::LateUpdate() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    engine::AdNetwork& network = engine->GetService<engine::AdNetwork>();
    // The network answers only what a real one would; the manager follows its callbacks.
    const AdsManager* ads = AdsManager::Instance();
    const bool playing = ads && ads->rewardedShowing();
    if (engine::GameObject* ad = rewarded.get(); ad && ad->activeSelf() != playing) ad->SetActive(playing);
    if (playing && shownAt_ < 0.0) shownAt_ = engine::Time::realtimeSinceStartup();
    if (!playing) shownAt_ = -1.0;
    if (engine::Text* text = countdown.get(); text && playing)
        text->text = ads->rewardEarned()
                         ? std::string("Reward earned. Close the ad to go on")
                         : "Watching ad... " +
                               std::to_string(static_cast<int>(engine::Time::realtimeSinceStartup() - shownAt_)) + " s";
    const bool rectangle = network.mrecShown() && network.mrecLoaded();
    if (engine::GameObject* box = mrec.get(); box && box->activeSelf() != rectangle) box->SetActive(rectangle);
}

void AdOverlay::Close() {
    if (engine::Engine* engine = engine::Engine::Current()) engine->GetService<engine::AdNetwork>().CloseRewardedAd();
}

AdOverlay* AdOverlay::Build(engine::Transform* parent) {
    engine::Canvas* canvas = ui::MakeCanvas("AdOverlay", 200, {1920.0f, 1080.0f}, 0.5f, parent);
    engine::Transform* root = canvas->transform();
    // The ad network's own screen: it keeps its layout whatever the game's language.
    canvas->GetComponent<engine::RectTransform>()->layoutDirection = engine::LayoutDirection::LeftToRight;
    auto* overlay = canvas->gameObject()->AddComponent<AdOverlay>();

    engine::Transform* ad = ui::MakePanel("RewardedAd", root, RectSpec::Stretch(), {0.05f, 0.05f, 0.08f, 1.0f})->transform();
    engine::Text* title = ui::MakeText("Title", ad, RectSpec::Centered({1400.0f, 200.0f}, {0.0f, 120.0f}), "HOUSE AD", 110);
    title->color = {0.98f, 0.78f, 0.25f, 1.0f};
    engine::Text* countdown = ui::MakeText("Countdown", ad, RectSpec::Centered({1400.0f, 90.0f}, {0.0f, -60.0f}), "", 52);
    countdown->color = {0.86f, 0.86f, 0.9f, 1.0f}; // it tells the player when to close the ad
    overlay->countdown = countdown;
    engine::Button* close = ui::MakeButton("CloseAd", ad, RectSpec::At({1.0f, 1.0f}, {-30.0f, -30.0f}, {130.0f, 130.0f}),
                                           "X", {0.9f, 0.9f, 0.9f, 1.0f});
    close->onClick.AddPersistentListener(overlay, &AdOverlay::Close);
    overlay->rewarded = ad->gameObject();
    ad->gameObject()->SetActive(false);

    // The rectangle is drawn but takes no touch, so the screens under it keep working.
    engine::Image* box = ui::MakePanel("MRec", root, RectSpec::At({1.0f, 0.0f}, {-20.0f, 20.0f}, {450.0f, 375.0f}),
                                       {0.95f, 0.95f, 0.9f, 1.0f});
    box->raycastTarget = false;
    engine::Text* label = ui::MakeText("Label", box->transform(), RectSpec::Stretch(20.0f), "Ad\nYour shop here", 44);
    label->color = {0.2f, 0.2f, 0.25f, 1.0f};
    overlay->mrec = box->gameObject();
    box->gameObject()->SetActive(false);
    return overlay;
}

} // namespace game
