#include "engine/ui/UiBuilder.hpp"

namespace engine {

RectSpec RectSpec::Stretch(float margin) {
    RectSpec spec;
    spec.anchorMin = {0.0f, 0.0f};
    spec.anchorMax = {1.0f, 1.0f};
    // With the anchors at the parent's corners, size is the difference from the parent's size: a
    // margin of 10 gives -20, ten units off each side.
    spec.size = {-2.0f * margin, -2.0f * margin};
    return spec;
}

RectSpec RectSpec::At(Vector2 anchor, Vector2 position, Vector2 size) {
    RectSpec spec;
    // Sharing the fraction keeps the rectangle inside the corner or edge it is anchored to: anchor
    // {1, 1} at position zero lays its top-right corner on the parent's.
    spec.anchorMin = spec.anchorMax = spec.pivot = anchor;
    spec.position = position;
    spec.size = size;
    return spec;
}

RectSpec RectSpec::Centered(Vector2 size, Vector2 position) { return At({0.5f, 0.5f}, position, size); }

namespace UiBuilder {

namespace {

GameObject* MakeObject(const std::string& name, Transform* parent, const RectSpec& rect) {
    return MakeRect(name, parent, rect)->gameObject();
}

} // namespace

Canvas* MakeCanvas(const std::string& name, int sortingOrder, Vector2 referenceResolution, float matchWidthOrHeight,
                   Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    DeferLifecycle hold; // settings in place before the canvas registers
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = referenceResolution;
    canvas->matchWidthOrHeight = matchWidthOrHeight;
    return canvas;
}

RectTransform* MakeRect(const std::string& name, Transform* parent, const RectSpec& rect) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rect.anchorMin;
    rt->anchorMax = rect.anchorMax;
    rt->pivot = rect.pivot;
    rt->anchoredPosition = rect.position;
    rt->sizeDelta = rect.size;
    return rt;
}

Image* MakePanel(const std::string& name, Transform* parent, const RectSpec& rect, Color color) {
    auto* image = MakeObject(name, parent, rect)->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* MakeText(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& text,
               int fontSize, TextAnchor alignment, Color color) {
    auto* label = MakeObject(name, parent, rect)->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

Button* MakeButton(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& label,
                   Color color) {
    GameObject* go = MakeObject(name, parent, rect);
    auto* background = go->AddComponent<Image>();
    background->color = color;
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = background;
    // An empty label creates no child at all, so code that changes the caption later cannot count
    // on finding "Text".
    if (!label.empty()) MakeText("Text", go->transform(), RectSpec::Stretch(), label);
    return button;
}

Slider* MakeSlider(const std::string& name, Transform* parent, const RectSpec& rect, float minValue, float maxValue,
                   float value, bool wholeNumbers) {
    GameObject* go = MakeObject(name, parent, rect);
    MakePanel("Background", go->transform(), RectSpec::Stretch(), {0.8f, 0.8f, 0.8f, 1.0f});
    // The handle is as wide as the slider is tall. A stretched spec has a size.y of zero or less,
    // which says nothing about the real height, so 40 stands in.
    const float knob = rect.size.y > 0.0f ? rect.size.y : 40.0f;
    // The handle's centre travels half a knob in from each end, so at either end the handle stays
    // on the track: every slider of a width shows as long as the others, whatever its value. The
    // fill starts at the track's left end and always ends under the handle.
    RectSpec inset = RectSpec::Stretch();
    // Shrinking around the centre takes half a knob off each end: on a 400 by 40 slider the
    // handle's centre runs from 20 to 380.
    inset.size = {-knob, 0.0f};
    RectSpec fillSpan = RectSpec::Stretch();
    fillSpan.size = {-knob * 0.5f, 0.0f};
    // On that same slider the span is 20 narrower and its centre moves 10 left, so it covers 0 to
    // 380. The fill's end is then at 380t and the handle's centre at 20 + 360t, never more than
    // half a knob apart.
    fillSpan.position = {-knob * 0.25f, 0.0f};
    RectTransform* fillArea = MakeRect("Fill Area", go->transform(), fillSpan);
    Image* fill = MakePanel("Fill", fillArea->transform(), RectSpec::Stretch(), {0.3f, 0.6f, 1.0f, 1.0f});
    fill->raycastTarget = false;
    RectTransform* slideArea = MakeRect("Handle Slide Area", go->transform(), inset);
    RectSpec handleSpec;
    // Both x anchors coincide, so the width is fixed at knob, while the y anchors stretch the
    // handle to the area's height. Slider later moves only the x anchors.
    handleSpec.anchorMin = {0.0f, 0.0f};
    handleSpec.anchorMax = {0.0f, 1.0f};
    handleSpec.size = {knob, 0.0f};
    Image* handle = MakePanel("Handle", slideArea->transform(), handleSpec);

    auto* slider = go->AddComponent<Slider>();
    slider->targetGraphic = handle;
    // Wired before the setters below, because each of them repositions the fill and handle through
    // these references.
    slider->fillRect = fill->rectTransform();
    slider->handleRect = handle->rectTransform();
    slider->SetWholeNumbers(wholeNumbers);
    slider->SetMaxValue(maxValue);
    slider->SetMinValue(minValue);
    // Comes after the range, since Set clamps against it: 50 given while the maximum was still the
    // default 1 would be cut to 1.
    slider->SetValueWithoutNotify(value);
    return slider;
}

Dropdown* MakeDropdown(const std::string& name, Transform* parent, const RectSpec& rect,
                       const std::vector<std::string>& options) {
    GameObject* go = MakeObject(name, parent, rect);
    auto* background = go->AddComponent<Image>();
    auto* dropdown = go->AddComponent<Dropdown>();
    dropdown->targetGraphic = background;
    dropdown->captionText = MakeText("Label", go->transform(), RectSpec::Stretch(10.0f), "");
    dropdown->AddOptions(options);
    // The caption was created empty, so it is refreshed once the options are in.
    dropdown->RefreshShownValue();
    return dropdown;
}

InputField* MakeInputField(const std::string& name, Transform* parent, const RectSpec& rect,
                           const std::string& placeholder, int characterLimit) {
    GameObject* go = MakeObject(name, parent, rect);
    auto* background = go->AddComponent<Image>();
    Text* hint = MakeText("Placeholder", go->transform(), RectSpec::Stretch(10.0f), placeholder, 32,
                          TextAnchor::MiddleLeft);
    hint->color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    // Same rectangle, font size and alignment as the hint, so typed text starts where the hint
    // did.
    Text* label = MakeText("Text", go->transform(), RectSpec::Stretch(10.0f), "", 32, TextAnchor::MiddleLeft);
    auto* field = go->AddComponent<InputField>();
    field->targetGraphic = background;
    field->textComponent = label;
    field->placeholder = hint;
    field->characterLimit = characterLimit;
    return field;
}

ScrollView* MakeScrollView(const std::string& name, Transform* parent, const RectSpec& rect, float contentHeight) {
    GameObject* go = MakeObject(name, parent, rect);
    go->AddComponent<Image>()->color = Color{1.0f, 1.0f, 1.0f, 0.2f};
    RectTransform* viewport = MakeRect("Viewport", go->transform(), RectSpec::Stretch());
    // The mask sits on the viewport, a child of the background's object, so it clips the content
    // and not the background.
    viewport->gameObject()->AddComponent<RectMask>();
    RectSpec contentSpec;
    contentSpec.anchorMin = {0.0f, 1.0f};
    contentSpec.anchorMax = {1.0f, 1.0f};
    // The top pivot holds the content's upper edge in place, so a later change of height extends
    // it downwards.
    contentSpec.pivot = {0.5f, 1.0f};
    // Zero width on stretched x anchors makes the content exactly as wide as the viewport.
    contentSpec.size = {0.0f, contentHeight};
    RectTransform* content = MakeRect("Content", viewport->transform(), contentSpec);
    auto* scroll = go->AddComponent<ScrollView>();
    scroll->content = content;
    scroll->viewport = viewport;
    return scroll;
}

} // namespace UiBuilder

} // namespace engine
