#pragma once
// Rank, kills, the trophies and stars the current rank would earn, shown after the camera's
// start flight and hidden again when the battle ends.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class CanvasGroup;
class Image;
class RectTransform;
class Text;
class UIHealthMgr;
class UITextDamage;
struct RewardBattleConfig;

class UIGameHud : public Component {
public:
    Ref<Text> txtRank;
    Ref<Text> txtKillCount;
    Ref<Text> txtTrophies;
    Ref<Text> txtTimePlay;
    std::vector<Ref<Image>> starArrayImg;  // 5
    Ref<CanvasGroup> myCanvas;
    Ref<RectTransform> groupBattleUI;
    std::shared_ptr<RewardBattleConfig> rewardBattleConfig;
    Ref<UIHealthMgr> uiHealthMgr;
    Ref<UITextDamage> uiTextDamage;
    // The local hero's kill, shown large for a moment ("Knocked out Bob"). Optional.
    Ref<Text> txtKillConfirm;
    static constexpr float kConfirmSeconds = 1.6f;

    void OnRankChange(int rank);
    void ConfirmKill(const std::string& victim);
    void OnKillCountChange(int kills);
    void OnFollowedTarget();
    void SetVisible(bool visible);
    bool Visible() const;

    void Start() override;

private:
    void FetchRewards();
};

}  // namespace kestrel
