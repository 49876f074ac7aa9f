/*
 * Checks that the bot tunings load from the content directory, that server values are merged over
 * them, and that bad tunings are refused with a helpful message. The first test reads the real
 * content and applies a server config to a copy. The second passes small JSON documents to
 * AIContent::FromDocument and searches the text of the ContentError it throws.
 */
#include "bots/AIContent.h"
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "gameserver/GSAIConfig.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(AIContent, TheFourTuningsLoadAndTheServerReplacesOnlyWhatItSends) {
    AIContent content = AIContent::Load(ContentFiles::ResolveDir());
    EXPECT_GT(content.aiConfig->collectAIData.MaxRange, 0.0f);
    EXPECT_GT(content.targetBotAIConfig->attackAIData.MaxAttackRange, 0.0f);
    EXPECT_EQ(content.aiConfig->GetAIData<AttackAIData>(AIType::Attack), &content.aiConfig->attackAIData);
    EXPECT_EQ(content.aiConfig->GetAIData(AIType::Skill), nullptr);

    // Works on a copy, so the loaded config stays unchanged as the reference for the values the
    // server did not send.
    AIConfig config = *content.aiConfig;
    const float range = config.collectAIData.MinRange;
    GSAIConfig gs;
    gs.attackAIData = {{"maxAttackRate", 0.25}};
    config.OnInitGS(gs);
    EXPECT_FLOAT_EQ(config.attackAIData.maxAttackRate, 0.25f);
    EXPECT_FLOAT_EQ(config.attackAIData.minAttackRate, content.aiConfig->attackAIData.minAttackRate);
    EXPECT_FLOAT_EQ(config.collectAIData.MinRange, range);
}

TEST(AIContent, ErrorsNameTheFileAndTheTuning) {
    // A tuning with three empty sections is the valid filler, so each case carries one fault: a
    // missing tuning, a success rate of 1.5, or text where a number belongs.
    const nlohmann::json good = nlohmann::json::parse(R"({"movementAIData": {}, "collectAIData": {}, "attackAIData": {}})");
    struct Case {
        nlohmann::json document;
        const char* mentions;
    } cases[] = {
        {{{"AIConfig", good}, {"TutorialAIConfig", good}, {"TargetPlayerAIConfig", good}}, "TargetBotAIConfig"},
        {{{"AIConfig", good}, {"TutorialAIConfig", good}, {"TargetPlayerAIConfig", good},
          {"TargetBotAIConfig", {{"attackAIData", {{"maxAttackSuccessRate", 1.5}}}}}},
         "TargetBotAIConfig.attackAIData"},
        {{{"AIConfig", {{"collectAIData", {{"MinRange", "far"}}}}}, {"TutorialAIConfig", good},
          {"TargetPlayerAIConfig", good}, {"TargetBotAIConfig", good}},
         "AIConfig"},
    };
    for (const Case& c : cases) {
        try {
            AIContent::FromDocument(c.document);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted " << c.document.dump();
        } catch (const ContentError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("ai.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace kestrel::test
