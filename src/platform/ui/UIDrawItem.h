#pragma once
// One graphic in drawing order, as UISystem::DrawList gives it to the renderer (first drawn
// first). Valid until the tree changes: raw pointers, never to be kept across frames.
namespace kestrel {

class Canvas;
class Graphic;
class UICamera;

struct UIDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;         // the graphic's nearest canvas
    Canvas* sortingCanvas = nullptr;  // the canvas whose sorting order places it
    const UICamera* camera = nullptr;  // null for overlay canvases
    int sortingOrder = 0;
    float alpha = 1;  // the colour's alpha times the visibility groups' alpha
};

}  // namespace kestrel
