/*
 * Remembers a mesh's colour and switches the mesh between its normal and concealed look.
 */
#include "character/MaterialParam.h"

#include "platform/visual/Renderer.h"

namespace kestrel {

void MaterialParam::Init(Renderer& mesh) {
    meshRender = Ref<Renderer>(&mesh);
    matRoot = mesh.color();
    colorDefault = matRoot;
    colorInvisible = colorDefault.WithAlpha(0.5f);
}

void MaterialParam::ResetMat(bool isLocalHuman) {
    Renderer* mesh = meshRender.get();
    if (!mesh) return;
    if (isLocalHuman) mesh->SetColor(colorDefault.WithAlpha(1.0f));
    else mesh->visible = true;
}

// Each branch changes a different property, so ResetMat undoes this only when it is given the same
// isLocalHuman.
void MaterialParam::Invisible(bool isLocalHuman) {
    Renderer* mesh = meshRender.get();
    if (!mesh) return;
    if (isLocalHuman) mesh->SetColor(colorDefault.WithAlpha(0.5f));
    else mesh->visible = false;
}

}  // namespace kestrel
