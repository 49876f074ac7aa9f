/*
 * Turns box requests into named server calls with JSON fields, handing the caller's callback on to
 * GSRequest::SendBox.
 */
#include "gameserver/GSBoxMgrAPI.h"

namespace kestrel {

void GSBoxMgrAPI::Initiate() {
    // Only the registered instance is kept across scene loads; a duplicate goes with its scene.
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void GSBoxMgrAPI::CountdownBox(const RequestCountdownBox& request,
                               GSRequest::Callback<ResponseCountdownBox> callback) {
    GSRequest::SendBox<ResponseCountdownBox>(world(), "COUNTDOWN_BOX_OPEN",
                                             {{"boxId", request.boxId}, {"index", request.boxIndex}},
                                             std::move(callback));
}

void GSBoxMgrAPI::OpenBox(const RequestOpenBox& request, GSRequest::Callback<ResponseOpenBox> callback) {
    // The key is "boxID" here but "boxId" in the countdown request; request.check travels as
    // "byGem".
    GSRequest::SendBox<ResponseOpenBox>(
        world(), "OPEN_BOX",
        {{"boxID", request.boxId}, {"index", request.boxIndex}, {"byGem", request.check}},
        std::move(callback));
}

}  // namespace kestrel
