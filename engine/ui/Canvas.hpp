#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/CanvasGroup.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Graphic;

/// The root of a UI tree. A screen-space overlay canvas covers the screen; its RectTransform
/// spans the screen in canvas units. A world-space canvas is a rectangle placed by its
/// transform (its RectTransform's sizeDelta in canvas units, worldUnitsPerUnit each) and
/// takes no pointer events. Within a canvas, graphics draw in hierarchy order (parents first,
/// later siblings on top); canvases draw by sortingOrder, ties in creation order. A canvas
/// below another canvas is part of that one's tree.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    /// How canvas units map to pixels: fixed, or scaled so a reference resolution fits.
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                 ///< pixels per unit for ConstantPixelSize
    Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.0f;          ///< 0 follows the width, 1 the height, between blends (log scale)
    float worldUnitsPerUnit = 0.01f;          ///< world-space canvases
    /// Lays the whole tree out mirrored, as a right-to-left language reads (see RectTransform).
    bool rightToLeft = false;
    FIELDS(renderMode, sortingOrder, uiScaleMode, scaleFactor, referenceResolution, matchWidthOrHeight,
           worldUnitsPerUnit, rightToLeft)

    /// Screen pixels per canvas unit for the current screen size (1 on a world-space canvas).
    float EffectiveScaleFactor() const;
    /// The canvas's size in canvas units (the screen divided by the scale factor).
    Vector2 SizeInUnits() const;
    /// The screen's size in pixels.
    static Vector2 ScreenPixels();
    /// Screen pixel to canvas units.
    Vector2 ScreenToCanvas(Vector2 pixel) const { return pixel / EffectiveScaleFactor(); }

    /// True when no canvas sits above this one.
    bool isRootCanvas() const;
    /// The top-most canvas of this tree.
    Canvas* rootCanvas() const;

    /// Active root canvases, bottom-most first (draw order; raycasts go the other way).
    static std::vector<Canvas*> AllInDrawOrder();
    /// Every active graphic of this canvas's tree in draw order, with the state its canvas
    /// groups leave it (the renderer multiplies colour alpha by state.alpha).
    void ForEachGraphic(const std::function<void(Graphic&, const GroupState&)>& visit) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    std::uint64_t creationSequence() const { return sequence_; }

private:
    std::uint64_t sequence_ = 0;
};

/// Marks a rectangle that clips its children: nothing under it catches pointers outside it
/// (the renderer clips drawing the same way). Scroll view viewports carry one.
class RectMask : public Component {};

} // namespace engine
