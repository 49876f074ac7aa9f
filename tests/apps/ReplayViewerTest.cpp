// The window's replay of a recorded battle: it shows the very battle the log recorded (same
// end, same winner), holds still while paused, plays several frames of the log per drawn
// frame when faster, and its keys move the camera, never a hero.
#include "apps/kestrel/ReplayViewer.h"

#include "flow/BattleReplay.h"
#include "flow/BattleSession.h"
#include "flow/HeadlessBattle.h"
#include "foundation/ContentFiles.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "presentation/CameraFollow.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

std::shared_ptr<const BattleContent> Content() {
    static auto content = BattleContent::Load(ContentFiles::ResolveDir());
    return content;
}

struct Recorded {
    HeadlessBattle::Outcome outcome;
    BattleLog log;
};

const Recorded& Battle() {
    static const Recorded recorded = [] {
        BattleOptions options;
        options.seed = 5;
        options.bots = 4;
        options.startPhase = 3;
        Recorded r;
        r.outcome = HeadlessBattle::RunOffline(Content(), options);
        r.log = BattleReplay::Record(0, options, "", r.outcome);
        return r;
    }();
    return recorded;
}

TEST(ReplayViewer, ShowsTheRecordedBattleToItsEnd) {
    const Recorded& r = Battle();
    ASSERT_EQ(r.outcome.status, HeadlessBattle::kOk) << r.outcome.problem;
    ReplayViewer viewer(Content(), r.log, std::make_shared<SilentAudioDevice>(), {1280, 720});
    viewer.KeyDown("3");
    ASSERT_EQ(viewer.speed(), 16);
    for (int i = 0; i < 20000 && !viewer.game().session().HasWinner(); ++i) viewer.Frame();
    const BattleRecorder& shown = viewer.game().session().recorder();
    ASSERT_TRUE(shown.winner());
    EXPECT_EQ(nlohmann::json(*shown.winner()), r.outcome.document["winner"]);
    EXPECT_NEAR(shown.endTime(), r.outcome.document["battleSeconds"].get<double>(), 1e-3);
    EXPECT_EQ(BattleReplay::LocalRank(r.outcome.document), shown.characters().begin()->second.rank);
    EXPECT_NE(viewer.overlayText().find("won"), std::string::npos);
}

TEST(ReplayViewer, PauseSpeedAndFreeCamera) {
    ReplayViewer viewer(Content(), Battle().log, std::make_shared<SilentAudioDevice>(), {1280, 720});
    World& world = viewer.world();
    viewer.Frame();
    const double t0 = world.time().unscaledTimeAsDouble;
    viewer.KeyDown("2");  // 4x: four frames of the log per drawn frame
    viewer.Frame();
    EXPECT_NEAR(world.time().unscaledTimeAsDouble - t0, 4 * viewer.frameSeconds(), 1e-6);
    viewer.KeyDown("Space");
    EXPECT_TRUE(viewer.paused());
    const double t1 = world.time().unscaledTimeAsDouble;
    for (int i = 0; i < 10; ++i) viewer.Frame();
    EXPECT_EQ(world.time().unscaledTimeAsDouble, t1);
    EXPECT_NE(viewer.overlayText().find("paused"), std::string::npos);

    CameraFollow* camera = CameraFollow::Of(world);
    ASSERT_NE(camera, nullptr);
    viewer.KeyDown("C");
    EXPECT_FALSE(viewer.following());
    const glm::vec3 before = camera->transform().position();
    viewer.KeyDown("Right");
    for (int i = 0; i < 5; ++i) viewer.Frame();  // the free camera moves while paused
    viewer.KeyUp("Right");
    EXPECT_GT(camera->transform().position().x, before.x + 1);
    EXPECT_FALSE(viewer.KeyDown("Q"));  // the heal key is not the replay's: nobody plays here
}

}  // namespace
}  // namespace kestrel::test
