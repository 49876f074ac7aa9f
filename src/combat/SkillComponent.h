#pragma once
// What every weapon and skill handler has: the character that owns it, that character's
// network view (only the owner's copy acts on input), and the handler's sound.
#include "character/PlayerManager.h"
#include "combat/SkillSound.h"
#include "foundation/AudioType.h"
#include "platform/base/Log.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/realtime/NetworkView.h"

#include <exception>

namespace kestrel {

class SkillComponent : public Component {
public:
    Ref<PlayerManager> playerMgr;
    AudioType audioType = AudioType::click;
    SkillSound sound;

protected:
    NetworkView* View() const {
        const PlayerManager* owner = playerMgr.get();
        return owner ? owner->NetView() : nullptr;
    }
    bool IsMineView() const {
        NetworkView* view = View();
        return view && view->isMine();
    }
    // Makes the sound of `audioType`; a failure is logged and the handler stays silent.
    void CreateSound() {
        try {
            sound.Create(*this, audioType);
        } catch (const std::exception& e) {
            Log::Error("[ex] {0}", e.what());
        }
    }
};

}  // namespace kestrel
