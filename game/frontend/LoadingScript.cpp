#include "game/frontend/LoadingScript.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/services/AdsManager.hpp"

#include <memory>
#include <string>

namespace game {

/// Marks a load as running for as long as its routine lives. A routine cancelled before it let
/// its scene in (its caller's scene was unloaded first) takes the screen down, so the screen
/// never stands over a live scene that nothing is loading.
struct LoadRun {
    engine::Ref<LoadingScript> screen;
    bool letIn = false;

    explicit LoadRun(LoadingScript* script) : screen(script) { script->running_ = true; }
    ~LoadRun() {
        LoadingScript* script = screen.get();
        if (!script) return;
        script->running_ = false;
        if (!letIn) script->Test();
    }
    LoadRun(const LoadRun&) = delete;
    LoadRun& operator=(const LoadRun&) = delete;
};

bool LoadingScript::ScreenIsUp() {
    const LoadingScript* screen = cache_.get();
    return screen && screen->Up();
}

bool LoadingScript::Up() const {
    if (!gameObject()->activeInHierarchy()) return false;
    const auto* group = GetComponent<engine::CanvasGroup>();
    return group && group->alpha > 0.0f && group->blocksRaycasts;
}

void LoadingScript::Start() {
    StartCoroutine(StartUp());
    engine::Ref<LoadingScript> self(this);
    // The keys, as the touches, are the screen's while it is up: nobody walks under it.
    engine::Input::SetKeysTakenWhile([self] {
        const LoadingScript* screen = self.get();
        return screen && screen->Up();
    });
    sceneListener_ = engine::SceneManager::activeSceneChanged().AddListener([self](engine::SceneInfo, engine::SceneInfo) {
        if (LoadingScript* screen = self.get(); screen && !screen->loading_) screen->Test();
    });
}

void LoadingScript::OnDestroy() {
    // An id of 0 means that no listener was added; without a current engine the event is not
    // touched at all.
    if (sceneListener_ != 0 && engine::Engine::Current() != nullptr)
        engine::SceneManager::activeSceneChanged().RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

engine::Task LoadingScript::StartUp() {
    if (engine::GameObject* cover = appOpen.get()) cover->SetActive(true);
    if (engine::GameObject* bar = loader.get()) bar->SetActive(false);
    co_await engine::WaitForSeconds{6.0f};
    if (engine::GameObject* cover = appOpen.get()) cover->SetActive(false);
    if (engine::GameObject* bar = loader.get()) bar->SetActive(true);
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    if (active && active->buildIndex() == 1) StartCoroutine(AsynchronousLoad(1));
}

engine::Task LoadingScript::AsynchronousLoad(int scene) {
    // A second load would queue a scene that nothing lets in, behind which every later one waits.
    if (running_) {
        engine::Log::Warning("A scene is already loading; the load of scene " + std::to_string(scene + 1) +
                             " is refused");
        co_return;
    }
    LoadRun run(this);
    CancelInvoke(); // the last load's screen must not hide in the middle of this one
    for (const auto& image : imageLocalisations)
        if (ImageLocalisation* localisation = image.get()) localisation->SetImage();
    if (engine::Slider* bar = loadingFill.get()) bar->SetValue(0.0f);
    loading_ = true;
    ++scene;
    engine::Time::SetTimeScale(1.0f);
    StartCoroutine(SetBanner());
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->alpha = 1.0f;
        group->blocksRaycasts = true;
    }

    percentage_ = 0;
    std::shared_ptr<engine::AsyncOperation> operation = engine::SceneManager::LoadSceneAsync(scene);
    operation->allowSceneActivation = false;

    // Without a positive step the bar would never fill: go straight to the real load.
    if (addition <= 0.0f) engine::Log::Error("LoadingScript.addition must be above 0; the bar is skipped");
    engine::Ref<LoadingScript> self(this);
    while (addition > 0.0f) {
        const float fill = loadingFill ? loadingFill->value() : 1.0f;
        engine::Time::SetTimeScale(1.0f);
        if (fill >= 1.0f) break;
        ++percentage_;
        if (percentage_ <= 100)
            if (engine::Text* text = loadingProgress.get()) text->text = std::to_string(percentage_) + " %";
        loadingFill->SetValue(fill + addition);
        co_await engine::WaitForSeconds{wait};
        if (!self) co_return;
    }

    // An unknown scene ends the load at once (the engine logs it) instead of ever reaching 0.9.
    engine::AsyncOperation* load = operation.get(); // kept alive by `operation` in this frame
    co_await engine::WaitUntil{[load] { return load->progress() >= 0.9f || load->isDone(); }};
    if (!self) co_return;
    engine::Time::SetTimeScale(1.0f);
    operation->allowSceneActivation = true;
    run.letIn = true;
    engine::Time::SetTimeScale(1.0f);
    Invoke(&LoadingScript::Test, 2.0f);
}

void LoadingScript::Test() {
    loading_ = false;
    engine::Time::SetTimeScale(1.0f);
    if (engine::Text* text = loadingProgress.get()) text->text = "0 %";
    if (engine::Slider* bar = loadingFill.get()) bar->SetValue(0.0f);
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->alpha = 0.0f;
        group->blocksRaycasts = false;
    }
}

// AsynchronousLoad starts this routine before it sets the alpha to 1, so the one-frame wait lets
// the screen appear first. If the screen is hidden again by then, no ad is shown.
engine::Task LoadingScript::SetBanner() {
    co_await engine::NextFrame{};
    auto* group = GetComponent<engine::CanvasGroup>();
    if (group && group->alpha != 0.0f) AdsManager::Instance()->ShowMrec();
}

} // namespace game
