#pragma once
// Named scenes built by registered C++ builders. Loads are queued and take effect at the end of
// the frame (after end-of-frame routines and the destruction pass), in the order requested:
//   Single:   every object outside the kept-across-loads scene is destroyed (OnDisable, OnDestroy),
//             the old scenes are closed, the new scene becomes active, its builder runs.
//   Additive: the builder runs into a new scene; the active scene stays.
// Then sceneLoaded is raised with the new scene. A World starts with one empty scene "Untitled".
// During a builder, World::CreateObject goes to the active scene: builders of additive scenes
// should create with scene.CreateObject.
#include "platform/base/Event.h"
#include "platform/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static constexpr std::string_view kKeptSceneName = "DontDestroyOnLoad";

    explicit SceneManager(World& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Registering a name again replaces its builder.
    void RegisterScene(std::string name, Builder builder);
    bool HasScene(std::string_view name) const;
    // False (and an error logged) for a name never registered; nothing is queued then.
    bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Queues the unloading of a loaded scene (its objects are destroyed at the end of the frame).
    bool UnloadScene(Scene& scene);
    bool loadPending() const { return !pending_.empty(); }

    // Moves the object's whole hierarchy (from its root) to the kept scene.
    void DontDestroyOnLoad(GameObject& object);

    Scene& activeScene() const { return *active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    Scene& keptScene() const { return *kept_; }
    // Loaded scenes (the kept scene excluded), in load order.
    std::vector<Scene*> loadedScenes() const;
    Scene* GetSceneByName(std::string_view name) const;

    Event<Scene&, LoadSceneMode> sceneLoaded;

private:
    friend class World;
    struct PendingLoad {
        enum class Kind { Load, Unload } kind;
        std::string name;
        LoadSceneMode mode;
        int handle;
    };
    Scene& NewScene(std::string name);
    // Runs the queued loads and unloads; called by the World at the end of a frame.
    void ApplyPending();
    // Destroys the objects of the scenes `closing` selects and forgets those scenes.
    void CloseScenes(const std::function<bool(const Scene&)>& closing, Scene& fallback);

    World& world_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* kept_ = nullptr;
    Scene* active_ = nullptr;
    std::vector<PendingLoad> pending_;
    int nextHandle_ = 1;
};

}  // namespace kestrel
