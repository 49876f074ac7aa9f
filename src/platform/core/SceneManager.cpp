/*
 * Queues scene loads and unloads and carries them out in ApplyPending, so a request leaves the
 * current scenes untouched until the queue runs. A load creates its Scene, in Single mode closes
 * the others through CloseScenes, then runs the builder and raises sceneLoaded. scenes_ owns the
 * scenes while kept_ and active_ merely point into it, so closing has to redirect active_ and the
 * objects' scene pointers before it frees anything.
 */
#include "platform/core/SceneManager.h"

#include "platform/base/Log.h"
#include "platform/core/Guarded.h"
#include "platform/core/World.h"

#include <algorithm>
#include <exception>

namespace kestrel {
namespace {

using detail::Guarded;

}  // namespace

// The kept scene comes first and so takes handle 1, the starting scene handle 2.
SceneManager::SceneManager(World& world) : world_(world) {
    kept_ = &NewScene(std::string(kKeptSceneName));
    active_ = &NewScene("Untitled");
}

SceneManager::~SceneManager() = default;

Scene& SceneManager::NewScene(std::string name) {
    // Scene's constructor is private, out of reach of make_unique. Owning by pointer keeps a
    // Scene's address fixed while scenes_ grows.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(world_, std::move(name), nextHandle_++)));
    return *scenes_.back();
}

void SceneManager::RegisterScene(std::string name, Builder builder) {
    builders_.insert_or_assign(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (!HasScene(name)) {
        Log::Error("Scene \"{0}\" is not registered", name);
        return false;
    }
    pending_.push_back({PendingLoad::Kind::Load, std::string(name), mode, 0});
    return true;
}

bool SceneManager::UnloadScene(Scene& scene) {
    if (&scene == kept_ || !scene.loaded_) return false;
    // Queue the handle, not the pointer: the scene may already be gone when the queue runs, and a
    // repeated request then finds nothing.
    pending_.push_back({PendingLoad::Kind::Unload, scene.name_, LoadSceneMode::Additive, scene.handle_});
    return true;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    Transform& root = object.transform().root();
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().scene_ = kept_;
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) {
        if (s.get() != kept_ && s->loaded_) out.push_back(s.get());
    }
    return out;
}

// Unlike loadedScenes this can return the kept scene; among equal names the one loaded first wins.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->loaded_ && s->name_ == name) return s.get();
    }
    return nullptr;
}

void SceneManager::CloseScenes(const std::function<bool(const Scene&)>& closing, Scene& fallback) {
    // Destroy until nothing lives in a closing scene (OnDestroy may create objects).
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (const auto& o : world_.objects_) {
            if (!o->finalized_ && closing(*o->scene_)) {
                world_.Destroy(*o);
                any = true;
            }
        }
        if (!any) break;
        world_.RunDestruction();
    }
    // Objects still listed must leave the closing scenes before these are freed, or scene_ would
    // dangle.
    for (const auto& o : world_.objects_) {
        if (closing(*o->scene_)) {
            Log::Warning("Object \"{0}\" was created while its scene closed; moved to \"{1}\"", o->name,
                         fallback.name_);
            o->scene_ = &fallback;
        }
    }
    for (auto& s : scenes_) {
        if (closing(*s)) s->loaded_ = false;
    }
    // Must come before the erase, which frees the scene active_ may point to.
    if (!active_->loaded_) active_ = &fallback;
    std::erase_if(scenes_, [](const std::unique_ptr<Scene>& s) { return !s->loaded_; });
}

void SceneManager::ApplyPending() {
    for (int round = 0; round < 8 && !pending_.empty(); ++round) {
        // Take the queue out, since builders may queue more while it is walked; those run in the
        // next round, and after 8 rounds the rest wait for the next call.
        std::vector<PendingLoad> work = std::move(pending_);
        pending_.clear();
        for (const PendingLoad& p : work) {
            if (p.kind == PendingLoad::Kind::Unload) {
                auto it = std::find_if(scenes_.begin(), scenes_.end(),
                                       [&](const auto& s) { return s->handle_ == p.handle && s->loaded_; });
                if (it == scenes_.end()) continue;
                // Keep the pointer: NewScene may grow scenes_ and invalidate the iterator.
                Scene* closing = it->get();
                Scene* fallback = nullptr;
                for (const auto& s : scenes_) {
                    if (s.get() != closing && s.get() != kept_ && s->loaded_) {
                        fallback = s.get();
                        break;
                    }
                }
                if (!fallback) fallback = &NewScene("Untitled");
                CloseScenes([closing](const Scene& s) { return &s == closing; }, *fallback);
                continue;
            }
            auto builder = builders_.find(p.name);
            if (builder == builders_.end()) continue;
            Builder build = builder->second;  // the builder may register scenes itself
            Scene& scene = NewScene(p.name);
            if (p.mode == LoadSceneMode::Single) {
                active_ = &scene;  // objects created by OnDestroy handlers land in the new scene
                Scene* keep = kept_;
                Scene* fresh = &scene;
                CloseScenes([keep, fresh](const Scene& s) { return &s != keep && &s != fresh; }, scene);
            }
            Guarded([&] { build(scene); });
            Guarded([&] { sceneLoaded.Invoke(scene, p.mode); });
        }
        world_.RunDestruction();
    }
}

}  // namespace kestrel
