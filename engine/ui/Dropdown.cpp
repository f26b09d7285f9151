#include "engine/ui/Dropdown.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

namespace engine {

namespace {

/// An item of an open list: a tap picks its option.
class DropdownItem : public Component, public PointerHandler {
public:
    // The list is a separate root object, so the dropdown may be gone by the time of a tap; the
    // click handler checks for that.
    Ref<Dropdown> owner;
    int index = 0;
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* d = owner.get()) d->SelectItem(index);
    }
    bool ReceivesDrag() const override { return false; }
};

/// Covers the screen behind an open list: a tap beside the list closes it.
class DropdownBlocker : public Component, public PointerHandler {
public:
    Ref<Dropdown> owner;
    void OnPointerClick(PointerEventData&) override {
        if (Dropdown* d = owner.get()) d->Hide();
    }
};

// Canvases draw in ascending order, so this puts the list above every canvas with a lower
// sortingOrder.
constexpr int ListSortingOrder = 30000;

RectTransform* AddRect(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                       Vector2 size) {
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

} // namespace

void Dropdown::Set(int index, bool notify) {
    const int count = static_cast<int>(options.size());
    // With three options, index 7 becomes 2. An empty list is handled apart because clamp needs a
    // range whose upper end is not below its lower one.
    const int clamped = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    if (clamped == value_) {
        // The option's text or image may have changed even though the index did not, so the
        // caption is refreshed, but no change is reported.
        RefreshShownValue();
        return;
    }
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    const DropdownOption* option =
        value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<std::size_t>(value_)] : nullptr;
    if (Text* caption = captionText.get()) caption->text = option ? option->text : std::string();
    if (Image* image = captionImage.get()) {
        image->sprite = option ? option->image : Ref<Sprite>();
        // Disabled when the option has no image, so no empty picture is drawn.
        image->SetEnabled(static_cast<bool>(image->sprite));
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& text : texts) options.push_back(DropdownOption{text, {}});
}

void Dropdown::ClearOptions() {
    // The caption keeps its old text until RefreshShownValue or Set runs, and listeners are not
    // told.
    options.clear();
    value_ = 0;
}

void Dropdown::Show() {
    if (list_ || !IsInteractable()) return;
    const RectTransform* own = GetComponent<RectTransform>();
    const Canvas* canvas = own ? own->canvas() : nullptr;
    if (!canvas) {
        Log::Warning("Dropdown " + name() + " is not under a canvas, so its list cannot open.");
        return;
    }
    GameObject* root = GameObject::Create(name() + " List");
    root->AddComponent<RectTransform>();
    auto* listCanvas = root->AddComponent<Canvas>();
    listCanvas->uiScaleMode = canvas->uiScaleMode;
    listCanvas->scaleFactor = canvas->scaleFactor;
    listCanvas->referenceResolution = canvas->referenceResolution;
    listCanvas->matchWidthOrHeight = canvas->matchWidthOrHeight;
    listCanvas->sortingOrder = ListSortingOrder;
    // The list reads the way the dropdown does.
    listCanvas->rightToLeft = own->RightToLeft();
    list_ = root;

    GameObject* blocker = GameObject::Create("Blocker", root->transform());
    blocker->AddComponent<RectTransform>()->StretchToParent();
    blocker->AddComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
    blocker->AddComponent<DropdownBlocker>()->owner = this;

    const float factor = listCanvas->EffectiveScaleFactor();
    const Rect r = own->ScreenRect();
    const Vector2 at = r.min() / factor;
    const Vector2 size = r.size() / factor;
    const float rowHeight = itemHeight > 0.0f ? itemHeight : size.y;
    const float height = rowHeight * static_cast<float>(options.size());
    // Below the dropdown, or above it when there is no room below.
    const bool above = at.y - height < 0.0f;
    GameObject* panel = GameObject::Create("Items", root->transform());
    // Under the dropdown; a mirrored list measures its place from the right edge.
    const float x = listCanvas->rightToLeft ? listCanvas->SizeInUnits().x - at.x - size.x : at.x;
    AddRect(panel, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, above ? 0.0f : 1.0f}, {x, above ? at.y + size.y : at.y},
            {size.x, height});
    panel->AddComponent<Image>();

    const Text* caption = captionText.get();
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, panel->transform());
        AddRect(item, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -rowHeight * static_cast<float>(i)},
                {0.0f, rowHeight});
        auto* background = item->AddComponent<Image>();
        if (static_cast<int>(i) == value_) background->color = colors.pressedColor;
        auto* handler = item->AddComponent<DropdownItem>();
        handler->owner = this;
        handler->index = static_cast<int>(i);

        GameObject* labelObject = GameObject::Create("Label", item->transform());
        labelObject->AddComponent<RectTransform>()->StretchToParent();
        auto* label = labelObject->AddComponent<Text>();
        label->text = options[i].text;
        label->raycastTarget = false;
        label->alignment = TextAnchor::MiddleCenter;
        if (caption) {
            label->fontSize = caption->fontSize;
            label->color = caption->color;
            label->alignment = caption->alignment;
            label->rightToLeft = caption->rightToLeft;
        }
    }
}

void Dropdown::Hide() {
    if (GameObject* list = list_.get()) Destroy(list);
    // Cleared at once so that Show can open a new list.
    list_.reset();
}

void Dropdown::SelectItem(int index) {
    // Closed first, so code that reacts to the new value already finds the list shut.
    Hide();
    SetValue(index);
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The list is not a child of the dropdown, so it would otherwise stay open.
    Hide();
}

} // namespace engine
