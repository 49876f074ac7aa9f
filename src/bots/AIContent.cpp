/*
 * Turns the AI tuning document into four validated records and hands them to a battle's data
 * manager. Load parses the file and passes it to FromDocument, which stops at the first bad
 * tuning. FillSlots then gives a manager its own copies, and ApplyServer edits whatever the slots
 * hold, so it has to run after the filling to have an effect.
 */
#include "bots/AIContent.h"

#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "foundation/GameDataMgr.h"
#include "gameserver/GSAIConfig.h"

#include <fmt/format.h>

#include <fstream>

namespace kestrel {

namespace {
constexpr const char* kNames[] = {"AIConfig", "TutorialAIConfig", "TargetPlayerAIConfig",
                                  "TargetBotAIConfig"};
}

AIContent AIContent::FromDocument(const nlohmann::json& document, const std::string& file) {
    if (!document.is_object()) throw ContentError(file, "", "expected an object");
    AIContent content;
    // The order must match kNames, because one index picks both the member name and the record it
    // fills.
    std::shared_ptr<AIConfig>* slots[] = {&content.aiConfig, &content.tutorialAIConfig,
                                          &content.targetPlayerAIConfig, &content.targetBotAIConfig};
    for (int i = 0; i < 4; ++i) {
        auto it = document.find(kNames[i]);
        if (it == document.end()) throw ContentError(file, kNames[i], "missing");
        try {
            **slots[i] = json::FromJson<AIConfig>(*it);
        } catch (const json::JsonError& e) {
            // A parse failure is rethrown with the tuning's name, so the error points at the
            // member as well as the file.
            throw ContentError(file, kNames[i], e.what());
        }
        (*slots[i])->Validate(file, kNames[i]);
    }
    return content;
}

AIContent AIContent::Load(const std::filesystem::path& dir) {
    const auto path = dir / kFile;
    std::ifstream in(path);
    if (!in) throw ContentError(kFile, "", "cannot open " + path.string());
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw ContentError(kFile, "", e.what());
    }
    return FromDocument(document);
}

void AIContent::FillSlots(GameDataMgr& manager) const {
    manager.AIConfig.Set(std::make_shared<AIConfig>(*aiConfig));
    manager.TutorialAIConfig.Set(std::make_shared<AIConfig>(*tutorialAIConfig));
    manager.TargetPlayerAIConfig.Set(std::make_shared<AIConfig>(*targetPlayerAIConfig));
    manager.TargetBotAIConfig.Set(std::make_shared<AIConfig>(*targetBotAIConfig));
}

// Configs are matched by position, and this order differs from the document's. Two configs update
// the default and the against-bots tuning and leave the other two alone; entries past the fourth
// are ignored, and empty slots are skipped.
void AIContent::ApplyServer(GameDataMgr& manager, const std::vector<GSAIConfig>& configs) {
    ContentSlot<AIConfig>* slots[] = {&manager.AIConfig, &manager.TargetBotAIConfig,
                                      &manager.TargetPlayerAIConfig, &manager.TutorialAIConfig};
    for (std::size_t i = 0; i < configs.size() && i < 4; ++i) {
        if (*slots[i]) (*slots[i])->OnInitGS(configs[i]);
    }
}

ContentCheck::Table AIContent::Table() {
    return {kFile, [](const std::filesystem::path& dir) {
                AIContent c = Load(dir);
                return fmt::format("4 AI tunings (online roaming up to {0} units)",
                                   c.aiConfig->movementAIData.MaxDisntance);
            }};
}

}  // namespace kestrel
