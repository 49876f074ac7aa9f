/*
 * Builds the visible figure of a hero from its template, taking the radius from the physics
 * collider so that the drawn width follows the collision width.
 */
#include "character/HeroBodyVisual.h"

#include "platform/core/GameObject.h"
#include "platform/visual/FigureRenderer.h"

namespace kestrel {

Renderer& HeroBodyVisual::AddFigure(GameObject& body, const HeroTemplateConfig& config) {
    auto& figure = body.AddComponent<FigureRenderer>();
    // Each hero its own silhouette, so heroes are told apart at a glance.
    constexpr FigureShape kShapes[] = {FigureShape::Column, FigureShape::Column, FigureShape::Cone,
                                       FigureShape::Block,  FigureShape::Barrel, FigureShape::Pyramid,
                                       FigureShape::Dome,   FigureShape::Hourglass, FigureShape::Crystal};
    // The hero's numeric value picks the shape, so the table must stay in the order of HeroType. A
    // value beyond the table falls back to Column.
    auto index = static_cast<std::size_t>(config.heroType);
    figure.shape = index < std::size(kShapes) ? kShapes[index] : FigureShape::Column;
    figure.height = config.body.height;
    figure.radius = config.collider.radius;
    figure.SetColor(Color(config.body.color[0], config.body.color[1], config.body.color[2], 1));
    return figure;
}

}  // namespace kestrel
