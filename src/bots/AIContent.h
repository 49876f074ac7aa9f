#pragma once
// content/ai.json: the four AI tunings of the battle data manager.
//   {"AIConfig": {...}, "TutorialAIConfig": {...}, "TargetPlayerAIConfig": {...}, "TargetBotAIConfig": {...}}
#include "bots/AIConfig.h"
#include "foundation/ContentCheck.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace kestrel {

class GameDataMgr;
struct GSAIConfig;

class AIContent {
public:
    static constexpr const char* kFile = "ai.json";

    std::shared_ptr<AIConfig> aiConfig = std::make_shared<AIConfig>();
    std::shared_ptr<AIConfig> tutorialAIConfig = std::make_shared<AIConfig>();
    std::shared_ptr<AIConfig> targetPlayerAIConfig = std::make_shared<AIConfig>();
    std::shared_ptr<AIConfig> targetBotAIConfig = std::make_shared<AIConfig>();

    // Throws ContentError naming the file and member; every tuning must be present.
    static AIContent Load(const std::filesystem::path& dir);
    static AIContent FromDocument(const nlohmann::json& document, const std::string& file = kFile);
    // Fresh copies in the data manager's slots (so one world's server figures stay its own).
    void FillSlots(GameDataMgr& manager) const;
    // The server's four tunings, in the server's order: the default, against bots,
    // against players, the tutorial's.
    static void ApplyServer(GameDataMgr& manager, const std::vector<GSAIConfig>& configs);
    static ContentCheck::Table Table();
};

}  // namespace kestrel
