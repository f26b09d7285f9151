/*
 * Works out how canvas units map to pixels, in which order canvases draw, and which graphics each
 * one holds. Enabled canvases register with a per-engine service and leave it when disabled;
 * AllInDrawOrder reduces that list to the active roots and sorts them. ForEachGraphic walks one
 * canvas's tree depth first and carries the canvas group state down with it.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Graphic.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The enabled canvases of one engine, registered while enabled.
class CanvasRegistry : public EngineService {
public:
    explicit CanvasRegistry(Engine&) {}
    std::vector<Ref<Canvas>> canvases;
    // Starts at 1, so 0 marks a canvas that has not been given a number.
    std::uint64_t nextSequence = 1;
};

CanvasRegistry* Registry() {
    Engine* engine = Engine::Current();
    return engine ? &engine->GetService<CanvasRegistry>() : nullptr;
}

// The state is passed by value, so a group on one child does not affect its siblings. An inactive
// object ends the walk for its whole subtree, while a disabled graphic is skipped alone.
void VisitTree(const GameObject* object, GroupState inherited,
               const std::function<void(Graphic&, const GroupState&)>& visit) {
    if (!object->activeInHierarchy()) return;
    const GroupState state = CanvasGroup::Combine(inherited, object);
    for (const auto& component : object->components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get()))
            if (!graphic->IsDestroyed() && graphic->isActiveAndEnabled()) visit(*graphic, state);
    for (Transform* child : object->transform()->children()) VisitTree(child->gameObject(), state, visit);
}

} // namespace

Vector2 Canvas::ScreenPixels() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

float Canvas::EffectiveScaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    // A zero or negative factor falls back to 1, because callers divide by the result.
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    const Vector2 screen = ScreenPixels();
    if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
    // Blend in log space so a screen twice as wide and half as tall at match 0.5 keeps scale 1.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    // For a 3840x1080 screen and a 1920x1080 reference the logs are 1 and 0, so match 0 gives 2,
    // match 1 gives 1 and match 0.5 gives about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vector2 Canvas::SizeInUnits() const { return ScreenPixels() / EffectiveScaleFactor(); }

// Disabled canvases above do not count, so the answer can change when one is switched on or off.
bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Does not stop at the first canvas found: the last enabled one on the way up wins, or this
    // canvas if there is none.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return const_cast<Canvas*>(root);
}

void Canvas::Awake() {
    // Taken here and not in OnEnable, so switching a canvas off and on keeps its place among ties.
    if (auto* registry = Registry()) sequence_ = registry->nextSequence++;
}

void Canvas::OnEnable() {
    if (auto* registry = Registry()) registry->canvases.emplace_back(this);
}

void Canvas::OnDisable() {
    Engine* engine = Engine::Current();
    if (auto* registry = engine ? engine->FindService<CanvasRegistry>() : nullptr)
        std::erase_if(registry->canvases, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

std::vector<Canvas*> Canvas::AllInDrawOrder() {
    std::vector<Canvas*> roots;
    auto* registry = Registry();
    if (!registry) return roots;
    // Must come before the loop, which dereferences every entry.
    std::erase_if(registry->canvases, [](const Ref<Canvas>& c) { return !c; });
    for (const auto& ref : registry->canvases)
        if (ref->isActiveAndEnabled() && ref->isRootCanvas()) roots.push_back(ref.get());
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sequence_ < b->sequence_;
    });
    return roots;
}

void Canvas::ForEachGraphic(const std::function<void(Graphic&, const GroupState&)>& visit) const {
    const GameObject* root = gameObject();
    GroupState inherited;
    // Starts from the parent because VisitTree adds the root's own groups; starting at the root
    // would count its alpha twice, turning 0.5 into 0.25.
    if (Transform* parent = root->transform()->parent()) inherited = CanvasGroup::StateAt(parent->gameObject());
    VisitTree(root, inherited, visit);
}

} // namespace engine
