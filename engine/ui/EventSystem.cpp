#include "engine/ui/EventSystem.hpp"

#include "engine/input/Input.hpp"

#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <optional>

namespace engine {

namespace {

PointerHandler* AsHandler(Component* component) { return component ? dynamic_cast<PointerHandler*>(component) : nullptr; }

/// The hit graphic belongs to a region that stands for the world (its nearest handler says so).
bool StandsForWorld(Component* hit) {
    const PointerHandler* handler = AsHandler(EventSystem::FindHandler(hit->gameObject()));
    return handler && handler->StandsForWorld();
}

/// Top-most hit in `object`'s subtree: children last-first, then the object itself.
Graphic* RaycastTree(GameObject* object, GroupState inherited, std::optional<Rect> clip, Vector2 pixel) {
    if (!object->activeInHierarchy()) return nullptr;
    const GroupState state = CanvasGroup::Combine(inherited, object);
    if (object->GetComponent<RectMask>())
        if (auto* rt = object->GetComponent<RectTransform>()) {
            const Rect mask = rt->ScreenRect();
            if (!mask.Contains(pixel)) return nullptr; // nothing below can be hit here
            // Replaces the outer mask instead of intersecting with it: getting this far means the
            // outer mask already contained the pixel.
            clip = mask;
        }
    const auto& children = object->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* hit = RaycastTree((*it)->gameObject(), state, clip, pixel)) return hit;
    // Tested only after the children, who combine this state with their own group; a refusal here
    // rules out just this object's own graphics.
    if (!state.TakesInput()) return nullptr;
    const auto& components = object->components();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* graphic = dynamic_cast<Graphic*>(it->get());
        if (!graphic || graphic->IsDestroyed() || !graphic->isActiveAndEnabled() || !graphic->raycastTarget) continue;
        const RectTransform* rt = graphic->rectTransform();
        if (!rt || !rt->ScreenRect().Contains(pixel)) continue;
        if (clip && !clip->Contains(pixel)) continue;
        return graphic;
    }
    return nullptr;
}

} // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {}
EventSystem::~EventSystem() = default;

// Within one object the first matching component in component order wins. An object whose handlers
// all decline drags or scrolling is passed over and the search goes on at its parent. The result
// is a Component, not a PointerHandler, so that a pointer record can hold it in a Ref.
Component* EventSystem::FindHandler(GameObject* object, bool needsDrag, bool needsScroll) {
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
        for (const auto& component : t->gameObject()->components()) {
            if (component->IsDestroyed() || !component->isActiveAndEnabled()) continue;
            auto* handler = dynamic_cast<PointerHandler*>(component.get());
            if (handler && (!needsDrag || handler->ReceivesDrag()) && (!needsScroll || handler->ReceivesScroll()))
                return component.get();
        }
    return nullptr;
}

Component* EventSystem::RaycastTop(Vector2 screenPixel) {
    const std::vector<Canvas*> canvases = Canvas::AllInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
        GroupState inherited;
        // The tree walk starts at the canvas itself, so groups on objects above it have to be
        // folded in here.
        if (Transform* parent = canvas->transform()->parent()) inherited = CanvasGroup::StateAt(parent->gameObject());
        if (Graphic* hit = RaycastTree(canvas->gameObject(), inherited, std::nullopt, screenPixel)) return hit;
    }
    return nullptr;
}

PointerEventData EventSystem::MakeData(int pointerId, const Pointer& p, Vector2 delta) const {
    return PointerEventData{pointerId, p.position, p.pressPosition, delta};
}

void EventSystem::PointerDown(int pointerId, Vector2 screenPixel) {
    Pointer& p = pointers_[pointerId];
    if (p.down) PointerCancel(pointerId); // a lost up: finish the old press first
    p = Pointer{};
    p.position = p.pressPosition = screenPixel;
    p.down = true;

    Component* hit = RaycastTop(screenPixel);
    Component* handler = hit ? FindHandler(hit->gameObject()) : nullptr;
    if (focused_ && focused_.get() != handler) {
        Focus(nullptr); // pressing elsewhere ends the edit; its listeners may change the UI
        hit = RaycastTop(screenPixel);
        handler = hit ? FindHandler(hit->gameObject()) : nullptr;
    }
    p.pressTakenByUI = hit && !StandsForWorld(hit);
    p.press = handler;
    p.drag = hit ? FindHandler(hit->gameObject(), true) : nullptr;
    p.eligibleForClick = handler != nullptr;
    if (PointerHandler* h = AsHandler(handler)) {
        PointerEventData data = MakeData(pointerId, p, {0.0f, 0.0f});
        h->OnPointerDown(data);
    }
}

void EventSystem::PointerMove(int pointerId, Vector2 screenPixel) {
    Pointer& p = pointers_[pointerId];
    const Vector2 delta = screenPixel - p.position;
    p.position = screenPixel;
    if (!p.down) return;
    if (!p.dragging) {
        // Distance is measured from the press point, not from the last move. With a threshold of
        // 10, a press at x = 100 moved to 106 and then 112 starts the drag on the second move,
        // with a delta of 6. Without a drag handler no drag ever starts, so a long slide can still
        // end in a click.
        if (glm::length(screenPixel - p.pressPosition) < dragThresholdPixels || !p.drag) return;
        p.dragging = true;
        if (p.drag.get() != p.press.get()) {
            // Another handler takes the drag (a scroll view under a button): the press ends, no click.
            if (PointerHandler* h = AsHandler(p.press.get())) {
                PointerEventData data = MakeData(pointerId, p, delta);
                h->OnPointerUp(data);
            }
            p.press.reset();
            p.eligibleForClick = false;
        }
        if (PointerHandler* h = AsHandler(p.drag.get())) {
            PointerEventData data = MakeData(pointerId, p, delta);
            h->OnBeginDrag(data);
        }
    }
    // Handlers may move or destroy things: look the pointer up again after each call.
    auto it = pointers_.find(pointerId);
    // The move that begins a drag also falls through to here, so OnBeginDrag is followed by an
    // OnDrag with the same delta.
    if (it == pointers_.end() || !it->second.dragging) return;
    if (PointerHandler* h = AsHandler(it->second.drag.get())) {
        PointerEventData data = MakeData(pointerId, it->second, delta);
        h->OnDrag(data);
    }
}

void EventSystem::PointerUp(int pointerId, Vector2 screenPixel) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) {
        pointers_[pointerId].position = screenPixel;
        return;
    }
    if (screenPixel != it->second.position) PointerMove(pointerId, screenPixel);
    Pointer p = pointers_[pointerId];
    pointers_[pointerId] = Pointer{};
    pointers_[pointerId].position = screenPixel;
    pointers_[pointerId].pressTakenByUI = p.pressTakenByUI;

    PointerEventData data = MakeData(pointerId, p, {0.0f, 0.0f});
    Component* press = p.press.get();
    if (PointerHandler* h = AsHandler(press)) h->OnPointerUp(data);
    if (p.eligibleForClick && press && !press->IsDestroyed()) {
        Component* hit = RaycastTop(screenPixel);
        if (hit && FindHandler(hit->gameObject()) == press)
            if (PointerHandler* h = AsHandler(press)) h->OnPointerClick(data);
    }
    if (p.dragging)
        if (PointerHandler* h = AsHandler(p.drag.get())) h->OnEndDrag(data);
}

void EventSystem::PointerCancel(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) return;
    Pointer p = it->second;
    it->second = Pointer{};
    it->second.position = p.position;
    it->second.pressTakenByUI = p.pressTakenByUI;
    PointerEventData data = MakeData(pointerId, p, {0.0f, 0.0f});
    if (PointerHandler* h = AsHandler(p.press.get())) h->OnPointerUp(data);
    if (p.dragging)
        if (PointerHandler* h = AsHandler(p.drag.get())) h->OnEndDrag(data);
}

void EventSystem::Scroll(Vector2 screenPixel, Vector2 notches) {
    Component* hit = RaycastTop(screenPixel);
    if (PointerHandler* h = AsHandler(hit ? FindHandler(hit->gameObject(), false, true) : nullptr)) {
        PointerEventData data{MousePointerId, screenPixel, screenPixel, Vector2{0.0f}, notches};
        h->OnScroll(data);
    }
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    auto it = pointers_.find(pointerId);
    // A pointer that was never reported has no record and counts as not over the UI.
    return it != pointers_.end() && RaycastTop(it->second.position) != nullptr;
}

bool EventSystem::TakesPressAt(Vector2 screenPixel) {
    Component* hit = RaycastTop(screenPixel);
    return hit && !StandsForWorld(hit);
}

bool EventSystem::PressTakenByUI(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pressTakenByUI;
}

bool EventSystem::IsPointerDown(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

Component* EventSystem::PressedHandler(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down ? it->second.press.get() : nullptr;
}

// --- Text entry ---------------------------------------------------------------------------

InputField* EventSystem::focusedInputField() const { return focused_.get(); }

// Raises OnBlur, then the old field's onEndEdit, then OnFocus for the new one. Focusing the field
// that already has the focus raises nothing.
void EventSystem::Focus(InputField* field) {
    InputField* previous = focused_.get();
    if (previous == field) return;
    // Set before the events, so listeners see the new focus and a repeated call to end the same
    // edit does nothing.
    focused_ = field;
    if (previous) {
        OnBlur.Invoke(previous);
        previous->onEndEdit.Invoke(previous->text());
    }
    // A listener above may have moved the focus again; the check skips OnFocus for a field that no
    // longer holds it.
    if (field && focused_.get() == field) OnFocus.Invoke(field);
}

void EventSystem::SetText(std::string_view utf8) {
    // Goes through the field's own setter, so its character limit and change event apply; without
    // a focused field the text is dropped.
    if (InputField* field = focused_.get()) field->SetText(std::string(utf8));
}

void EventSystem::SubmitText(std::string_view utf8) {
    if (InputField* field = focused_.get()) field->AppendText(utf8);
}

void EventSystem::Backspace() {
    if (InputField* field = focused_.get()) field->Backspace();
}

void EventSystem::EndEdit() { Focus(nullptr); }

} // namespace engine
