/*
 * Wraps each shape's Build in a known matrix and style to get world-space triangles, and gathers
 * the renderers to draw in a repeatable order.
 */
#include "platform/visual/Renderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

#include <algorithm>

namespace kestrel {

Bounds Renderer::bounds() const {
    return localBounds().Transformed(transform().localToWorldMatrix());
}

void Renderer::BuildMesh(MeshBuilder& out, const ViewContext& view) const {
    // Put back at the end, so nothing Build sets in the style reaches the caller; the matrix is
    // left as Build had it.
    FaceStyle saved = out.style;
    out.SetMatrix(transform().localToWorldMatrix());
    out.style = FaceStyle{};
    out.style.color = color_;
    Build(out, view);
    out.style = saved;
}

std::vector<Renderer*> Renderer::All(World& world) {
    std::vector<Renderer*> out;
    std::vector<Scene*> scenes = world.scenes().loadedScenes();
    scenes.push_back(&world.scenes().keptScene());
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            for (Renderer* renderer : root->GetComponentsInChildren<Renderer>()) {
                if (renderer->drawn()) out.push_back(renderer);
            }
        }
    }
    // Stable, so several renderers on one object, which share an id, keep the order they were
    // found in.
    std::stable_sort(out.begin(), out.end(), [](const Renderer* a, const Renderer* b) {
        return a->gameObject().id() < b->gameObject().id();
    });
    return out;
}

}  // namespace kestrel
