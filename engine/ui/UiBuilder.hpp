#pragma once

#include "engine/ui/Canvas.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollView.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace engine {

/// Where a rectangle sits in its parent: start from a preset, change a field or two.
struct RectSpec {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position{0.0f, 0.0f};
    Vector2 size{100.0f, 100.0f};

    /// Fills the parent (inset by `margin` canvas units on every side).
    static RectSpec Stretch(float margin = 0.0f);
    /// A fixed size at an anchor point of the parent (the pivot at the same fraction).
    static RectSpec At(Vector2 anchor, Vector2 position, Vector2 size);
    /// Centred in the parent.
    static RectSpec Centered(Vector2 size, Vector2 position = {0.0f, 0.0f});
};

/// One-call makers of canvases and widgets for scene builders and tests. Each returns the
/// widget; its object is named `name` and laid out by `rect` under `parent`.
namespace UiBuilder {

/// A screen-overlay canvas scaled from `referenceResolution` (match 0.5: between width and height).
Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, Vector2 referenceResolution = {1920.0f, 1080.0f},
                   float matchWidthOrHeight = 0.5f, Transform* parent = nullptr);
/// A bare rectangle (a grouping node).
RectTransform* MakeRect(const std::string& name, Transform* parent, const RectSpec& rect);
/// A coloured image.
Image* MakePanel(const std::string& name, Transform* parent, const RectSpec& rect,
                 Color color = {1.0f, 1.0f, 1.0f, 1.0f});
/// A label that takes no pointer events.
Text* MakeText(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& text,
               int fontSize = 32, TextAnchor alignment = TextAnchor::MiddleCenter,
               Color color = {0.1f, 0.1f, 0.1f, 1.0f});
/// A button with an image background tinted by state and a child label "Text" (empty label: none).
Button* MakeButton(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& label,
                   Color color = {1.0f, 1.0f, 1.0f, 1.0f});
/// A horizontal slider: background, "Fill Area/Fill" and "Handle Slide Area/Handle".
Slider* MakeSlider(const std::string& name, Transform* parent, const RectSpec& rect, float minValue = 0.0f,
                   float maxValue = 1.0f, float value = 0.0f, bool wholeNumbers = false);
/// A dropdown with a caption "Label" and the given options, showing option 0.
Dropdown* MakeDropdown(const std::string& name, Transform* parent, const RectSpec& rect,
                       const std::vector<std::string>& options);
/// A one-line input field with a "Text" label and a "Placeholder".
InputField* MakeInputField(const std::string& name, Transform* parent, const RectSpec& rect,
                           const std::string& placeholder = "", int characterLimit = 0);
/// A vertical scroll view: "Viewport" (clipping) holding a "Content" rectangle of `contentHeight`
/// anchored to the top; add items under `content`.
ScrollView* MakeScrollView(const std::string& name, Transform* parent, const RectSpec& rect, float contentHeight);

} // namespace UiBuilder

} // namespace engine
