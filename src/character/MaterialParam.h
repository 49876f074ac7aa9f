#pragma once
// One body mesh whose look changes with concealment. Our renderers draw their colour as is,
// so the untinted look is the mesh's own colour: the owner sees a half-transparent ghost of
// it in grass, everybody else sees nothing.
#include "platform/base/Color.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Renderer;

struct MaterialParam {
    Ref<Renderer> meshRender;
    Color matRoot;         // the mesh's colour when the character was built
    Color colorDefault;
    Color colorInvisible;  // colorDefault at half opacity

    void Init(Renderer& mesh);
    // Back to the normal look (nothing when the mesh is gone).
    void ResetMat(bool isLocalHuman);
    // Concealed: a ghost for the local human's own hero, hidden for any other character.
    void Invisible(bool isLocalHuman);
};

}  // namespace kestrel
