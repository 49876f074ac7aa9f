#pragma once
// Streams further map scenes into the battle scene (additively), one load per name.
#include "platform/core/Component.h"

#include <set>
#include <string>
#include <vector>

namespace kestrel {

class LoadMaps : public Component {
public:
    static constexpr int kGridNodes = 150;

    // The scenes this battle may load.
    std::vector<std::string> scenes;

    // Starts loading `sceneName` at the end of this frame unless it is loaded or loading.
    // Scenes here are built when the frame's pending loads are applied, so they are
    // always activated; `allowSceneActivation` is kept for callers.
    void LoadLevel(const std::string& sceneName, bool allowSceneActivation = true);
    bool IsLoadMapComplete() const { return pending_.empty(); }
    bool SceneExists(const std::string& sceneName) const;
    // Builds the path-finding grid over the loaded maps: 150 x 150 nodes, scenery only.
    void StopLoadMap();

private:
    Routine LoadRoutine(std::string sceneName);
    std::set<std::string> pending_;
};

}  // namespace kestrel
