#include "game/scenes/LoadingScene.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Settings.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/ButtonClickSound.hpp"
#include "game/frontend/GDPRScript.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/frontend/RemoteConfigHandler.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/localisation/AddLocalization.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/services/AdOverlay.hpp"
#include "game/services/AdsManager.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::RectSpec;
using engine::Transform;
namespace ui = engine::UiBuilder;

namespace {

const Color CoverColor{0.16f, 0.42f, 0.36f, 1.0f};
const Color LoaderColor{0.1f, 0.12f, 0.16f, 1.0f};
const Color Accent{0.98f, 0.78f, 0.25f, 1.0f};

// A panel for decoration only: it is no raycast target, so it never takes a pointer itself.
engine::Image* Backdrop(const std::string& name, Transform* parent, const RectSpec& rect, Color color) {
    engine::Image* image = ui::MakePanel(name, parent, rect, color);
    image->raycastTarget = false;
    return image;
}

/// The opening cover: the game's name over a shop front drawn from panels.
GameObject* BuildCover(Transform* root) {
    Transform* cover = Backdrop("AppOpen", root, RectSpec::Stretch(), CoverColor)->transform();
    // The parts below are placed relative to this 720 by 360 front, so moving or resizing the shop
    // starts here.
    Transform* front = ui::MakeRect("ShopFront", cover, RectSpec::Centered({720, 360}, {0, -120}))->transform();
    Backdrop("Wall", front, RectSpec::Stretch(), {0.93f, 0.9f, 0.82f, 1.0f});
    // At 780 wide it overhangs the 720 wide wall by 30 on each side.
    Backdrop("Awning", front, RectSpec::At({0.5f, 1.0f}, {0, 30}, {780, 90}), {0.86f, 0.24f, 0.2f, 1.0f});
    Backdrop("Door", front, RectSpec::At({0.5f, 0.0f}, {0, 0}, {160, 230}), {0.35f, 0.55f, 0.7f, 1.0f});
    // Both windows keep 60 from their side of the wall. The left one spans 60 to 250 and the door
    // 280 to 440, which leaves 30 between them; the right one mirrors this.
    Backdrop("WindowLeft", front, RectSpec::At({0.0f, 0.0f}, {60, 90}, {190, 140}), {0.55f, 0.78f, 0.9f, 1.0f});
    Backdrop("WindowRight", front, RectSpec::At({1.0f, 0.0f}, {-60, 90}, {190, 140}), {0.55f, 0.78f, 0.9f, 1.0f});
    engine::Text* title = ui::MakeText("Title", cover, RectSpec::Centered({1400, 180}, {0, 300}), "SUPERMARKET", 120);
    title->color = Accent;
    return cover->gameObject();
}

/// The loader: a picture in the saved language, the bar and its percentage.
GameObject* BuildLoader(Transform* root, LoadingScript* loading, StoreAssets* assets) {
    Transform* loader = Backdrop("Loader", root, RectSpec::Stretch(), LoaderColor)->transform();
    engine::Image* picture = Backdrop("LoadingPicture", loader, RectSpec::Centered({1300, 260}, {0, 170}), Accent);
    auto* pictures = picture->gameObject()->AddComponent<ImageLocalisation>();
    pictures->sprites = {assets->MakeSprite("Loading_en", Accent, "Loading..."),
                         assets->MakeSprite("Loading_ar", Accent, engine::ArabicShaper::Shape("جار التحميل...")),
                         assets->MakeSprite("Loading_pt", Accent, "Carregando...")};
    loading->imageLocalisations.emplace_back(pictures);

    engine::Slider* bar = ui::MakeSlider("LoadingFill", loader, RectSpec::Centered({1200, 60}, {0, -80}));
    bar->interactable = false;
    loading->loadingFill = bar;
    engine::Text* percent = ui::MakeText("LoadingProgress", loader, RectSpec::Centered({400, 80}, {0, -170}), "0 %", 56);
    percent->color = {1.0f, 1.0f, 1.0f, 1.0f};
    loading->loadingProgress = percent;
    return loader->gameObject();
}

} // namespace

void BuildConsentScene(engine::Scene&) { GameObject::Create("GDPR")->AddComponent<GDPRScript>(); }

void BuildLoadingScene(engine::Scene& scene) {
    // The ads manager comes first: everything after may ask for its Instance.
    auto* ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    ads->sdkKey = engine::Settings::Get("ads_sdk_key");
    ads->rewardedUid = engine::Settings::Get("ads_rewarded_unit");
    ads->mrecUid = engine::Settings::Get("ads_mrec_unit");
    AdOverlay* overlay = AdOverlay::Build(nullptr);
    ButtonClickSound::AddToEveryButton(overlay->transform());
    engine::DontDestroyOnLoad(overlay->gameObject());

    GameObject::Create("RemoteConfigHandler")->AddComponent<RemoteConfigHandler>();

    if (!engine::Engine::Current()->FindObjectOfType<SoundManager>(true)) {
        GameObject* soundObject = GameObject::Create("SoundManager");
        auto* sound = soundObject->AddComponent<SoundManager>();
        sound->UseGeneratedSounds();
        sound->BG = GameObject::Create("Music", soundObject->transform())->AddComponent<engine::AudioSource>();
    }

    AddLocalization(scene);

    // Drawn over every other canvas; it starts up (the cover shows from the first frame).
    engine::Canvas* canvas = ui::MakeCanvas("LoadingScreen", 100);
    GameObject* object = canvas->gameObject();
    auto* loading = object->AddComponent<LoadingScript>();
    auto* group = object->AddComponent<engine::CanvasGroup>();
    group->alpha = 1.0f;
    group->blocksRaycasts = true;
    auto* assets = object->AddComponent<StoreAssets>();
    // While the screen is up it takes every touch and click, so nothing beneath starts a second
    // load; when the group hides the screen it lets them through again.
    ui::MakePanel("Blocker", canvas->transform(), RectSpec::Stretch(), {0.0f, 0.0f, 0.0f, 0.0f});
    // A hundred steps, so the text counts 1 % to 100 %.
    loading->addition = 0.01f;
    loading->wait = 0.01f;
    loading->loader = BuildLoader(canvas->transform(), loading, assets);
    loading->loader->SetActive(false); // the first frame already shows only the cover
    loading->appOpen = BuildCover(canvas->transform());
}

} // namespace game
