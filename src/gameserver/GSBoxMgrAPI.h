#pragma once
// Box requests. Replies are passed on whatever their error flag: one without a "response"
// arrives as statusCode 0, a failure.
#include "data/ResponseCountdownBox.h"
#include "data/ResponseOpenBox.h"
#include "foundation/SingletonComponent.h"
#include "gameserver/GSRequest.h"
#include "gameserver/RequestCountdownBox.h"
#include "gameserver/RequestOpenBox.h"

namespace kestrel {

class GSBoxMgrAPI : public SingletonComponent<GSBoxMgrAPI> {
public:
    void Initiate() override;
    // "COUNTDOWN_BOX_OPEN": on 200 `content` is the slot's new countdown start.
    void CountdownBox(const RequestCountdownBox& request, GSRequest::Callback<ResponseCountdownBox> callback);
    // "OPEN_BOX" with "boxID" = request.boxId as it stands (see RequestOpenBox).
    void OpenBox(const RequestOpenBox& request, GSRequest::Callback<ResponseOpenBox> callback);
};

}  // namespace kestrel
