#pragma once
// A behaviour with a tuning record: the record of its type from the AI tuning of this game
// mode (the online one in an online battle, the tutorial one otherwise), copied at set-up.
#include "bots/AIConfig.h"
#include "bots/BaseAI.h"
#include "bots/BotLevel.h"
#include "bots/BotTunings.h"
#include "character/PlayerManager.h"

#include <optional>

namespace kestrel {

template <class T>
class BaseAIGeneric : public BaseAI {
public:
    std::optional<T> data;  // empty when the tuning has no record for this behaviour

    void OnInitiate(PlayerManager& manager, PlayerBot& bot) override {
        BaseAI::OnInitiate(manager, bot);
        data.reset();
        const AIConfig* config = BotTunings::ModeConfig(manager.world());
        if (!config) return;
        if (const BaseAIData* record = config->GetAIData(type)) {
            if (auto* typed = dynamic_cast<const T*>(record)) data = *typed;
        }
    }

protected:
    const T& Data() const {
        static const T empty{};
        return data ? *data : empty;
    }
};

}  // namespace kestrel
