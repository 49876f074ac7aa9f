#pragma once
// The silhouette of a figure; each hero has its own so heroes are told apart at a glance.
namespace kestrel {

enum class FigureShape { Column, Cone, Block, Barrel, Pyramid, Dome, Hourglass, Crystal };

}  // namespace kestrel
