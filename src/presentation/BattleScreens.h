#pragma once
// The battle's screens as the conductor drives them: binds the local hero to the controls,
// the camera and the minimap, feeds the kill feed, shows the result panel and starts the
// music. Build() makes the whole battle screen (the BattleUIBuilder pieces, the result
// panel, the loading cover and the desktop shortcuts) in the world's active scene, so it is
// made after the battle scene loads and goes with it.
#include "battle/IBattleScreens.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "presentation/BattleUIBuilder.h"

#include <glm/vec2.hpp>

namespace kestrel {

class BattleResultPanel;
class DesktopInput;
class GameObject;
class PlayerManager;

class BattleScreens : public Component, public IBattleScreens {
public:
    // A hit taking this share of the local hero's health shakes the camera.
    static constexpr float kHeavyHitShare = 0.12f;
    BattleUI ui;
    Ref<BattleResultPanel> result;
    Ref<DesktopInput> desktop;
    Ref<GameObject> loading;

    // `mapSize` (the map's width and depth, centred on the origin) makes the minimap show the
    // whole map; zero keeps it centred on the hero.
    static BattleScreens& Build(World& world, glm::vec2 mapSize = glm::vec2(0.0f));

    void SetTouchInput(bool enabled) override;
    void BindLocalCharacter(IBattleCharacter& character) override;
    void Spectate(IBattleCharacter& character) override;
    void ShowDefeat(int rank, IBattleCharacter* killer) override;
    void ShowVictory(HeroType hero) override;
    void PushKill(const std::string& killerName, const std::string& dierName) override;
    // The feed shows the killer's weapon or skill; a kill of the local hero is confirmed on screen.
    void PushKillBy(IBattleCharacter* killer, const std::string& killerName, IBattleCharacter& dier) override;
    void PlayBattleMusic() override;
    void HideLoading() override;

    PlayerManager* LocalHero() const;

    void Start() override;
    void LateUpdate() override;

private:
    Ref<PlayerManager> localHero_;
};

}  // namespace kestrel
