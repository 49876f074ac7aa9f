/*
 * Queues path requests on a world's pathfinding system, steps the world frame by frame and records
 * when each answer arrives and what it holds. The fixture supplies a 20 x 20 grid with one wall,
 * and its system does the searching inside World::Step under a node budget. The tests pin down the
 * order of answers, cancelling, owners that die, grid changes during a search and failures.
 */
#include "platform/pathfinding/PathfindingSystem.h"

#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/pathfinding/PathAgent.h"

#include "GridFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kestrel::test {
namespace {

constexpr float kFrame = 1.0f / 30;

struct Answer {
    std::uint64_t frame;
    Path path;
};

class PathfindingSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The wall fills column 10 for rows 0 to 14, so the only way across is through rows 15 to
        // 19. From (5, 5) to (15, 5) that is 4 diagonal and 6 straight moves up, 2 straight moves
        // past the wall without cutting its corners, and the same 10 moves down: 8 * sqrt(2) + 14
        // = 25.3137.
        obstacles.Cells(10, 0, 10, 14);
        graph = &system.CreateGridGraph(Square(20), obstacles.Query());
        graph->Scan();
    }
    PathCallback Record(std::vector<Answer>& into) {
        // Holds the vector by reference, so it must outlive the request. The frame is read when
        // the callback runs, not when the request is made.
        return [this, &into](const Path& p) { into.push_back({world.time().frameCount, p}); };
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }

    World world;
    // Initialised from world, so it must stay declared after it.
    PathfindingSystem& system = PathfindingSystem::Of(world);
    Obstacles obstacles;
    GridGraph* graph = nullptr;
};

// Requests a path from its Update on a chosen frame.
class Requester : public Component {
public:
    Requester(std::uint64_t onFrame, PathCallback callback) : onFrame_(onFrame), callback_(std::move(callback)) {}
    void Update() override {
        if (world().time().frameCount == onFrame_) {
            // Passing ref() makes this component the owner, so the request is dropped if the
            // component is destroyed.
            id = PathfindingSystem::Of(world()).RequestPath(Cell(5, 5), Cell(15, 5), callback_, ref());
        }
    }
    PathRequestId id = 0;

private:
    std::uint64_t onFrame_;
    PathCallback callback_;
};

TEST_F(PathfindingSystemTest, AnswersOnALaterFrameOnly) {
    std::vector<Answer> answers;
    system.RequestPath(Cell(5, 5), Cell(15, 5), Record(answers));  // before the first frame
    auto& requester = world.CreateObject("bot").AddComponent<Requester>(3, Record(answers));
    EXPECT_TRUE(answers.empty());
    Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].frame, 1u);
    EXPECT_TRUE(answers[0].path.success());
    EXPECT_NEAR(answers[0].path.Length(), 25.3137f, 1e-3f);

    // Runs frames 2 and 3. The request made during frame 3 must still be pending when that frame
    // ends.
    Frames(2);  // frame 3: the component asks during Update
    EXPECT_NE(requester.id, 0u);
    EXPECT_TRUE(system.IsPending(requester.id));
    EXPECT_EQ(answers.size(), 1u);
    Frames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].frame, 4u);
    EXPECT_FALSE(system.IsPending(requester.id));

    // A request made from a callback waits for the frame after.
    system.RequestPath(Cell(1, 1), Cell(2, 2), [&](const Path&) {
        system.RequestPath(Cell(1, 1), Cell(3, 3), Record(answers));
    });
    // Frame 5 answers the outer request, whose callback queues the inner one; that must wait for
    // frame 6 even though budget is left.
    Frames(1);
    EXPECT_EQ(answers.size(), 2u);
    Frames(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].frame, 6u);
}

TEST_F(PathfindingSystemTest, BudgetSpreadsSearchesOverFramesInOrder) {
    AStarSearch direct;
    Path expected = direct.FindPath(*graph, Cell(5, 5), Cell(15, 5));
    // Over 60 nodes at 20 a frame means at least 4 frames, so the search is sure to be sliced.
    ASSERT_GT(expected.expandedNodes, 60);

    system.nodeBudgetPerFrame = 20;
    std::vector<Answer> first, second;
    system.RequestPath(Cell(5, 5), Cell(15, 5), Record(first));
    // A tiny search that would finish at once if it were allowed to overtake the first.
    system.RequestPath(Cell(1, 1), Cell(1, 2), Record(second));
    int frames = 0;
    while (first.empty() && frames < 100) {
        Frames(1);
        ++frames;
        EXPECT_TRUE(first.empty() ? second.empty() : true) << "answered out of order";
    }
    ASSERT_EQ(first.size(), 1u);
    // Adding 19 before dividing rounds up: 61 nodes need (61 + 19) / 20 = 4 frames.
    EXPECT_GE(frames, (expected.expandedNodes + 19) / 20);
    EXPECT_EQ(first[0].path.points, expected.points);
    Frames(1);
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(PathfindingSystemTest, CancelledRequestsAreNeverAnswered) {
    std::vector<Answer> cancelled, kept;
    PathRequestId a = system.RequestPath(Cell(5, 5), Cell(15, 5), Record(cancelled));
    PathRequestId b = system.RequestPath(Cell(1, 1), Cell(3, 3), Record(kept));
    EXPECT_TRUE(system.Cancel(a));
    EXPECT_FALSE(system.Cancel(a));
    Frames(2);
    EXPECT_TRUE(cancelled.empty());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(system.Cancel(b));  // already answered

    // Cancelled half way through a sliced search: the next request starts cleanly.
    system.nodeBudgetPerFrame = 10;
    PathRequestId c = system.RequestPath(Cell(5, 5), Cell(15, 5), Record(cancelled));
    system.RequestPath(Cell(15, 5), Cell(5, 5), Record(kept));
    // 3 frames of 10 nodes cover about 30, well short of what this route needs, so c is still
    // being searched.
    Frames(3);
    ASSERT_TRUE(system.IsPending(c));
    EXPECT_TRUE(system.Cancel(c));
    for (int i = 0; i < 100 && kept.size() < 2; ++i) Frames(1);
    EXPECT_TRUE(cancelled.empty());
    ASSERT_EQ(kept.size(), 2u);
    // State left over from c would show up here as a wrong start or length; the reversed route is
    // as long as the original.
    EXPECT_EQ(kept[1].path.points.front(), Cell(15, 5));
    EXPECT_NEAR(kept[1].path.Length(), 25.3137f, 1e-3f);
}

TEST_F(PathfindingSystemTest, RequestsOfADestroyedOwnerAreDropped) {
    std::vector<Answer> answers;
    GameObject& bot = world.CreateObject("bot");
    // Its frame 0 has passed by the first Update, so it never asks by itself and only serves as an
    // owner.
    auto& owner = bot.AddComponent<Requester>(0, nullptr);
    system.RequestPath(Cell(5, 5), Cell(15, 5), Record(answers), owner.ref());
    Destroy(bot);  // goes at the end of the frame
    Frames(3);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(system.pendingCount(), 0u);

    // An agent: a new path replaces the running one, and destroying it drops its request.
    GameObject& walker = world.CreateObject("walker");
    auto& agent = walker.AddComponent<PathAgent>();
    std::vector<Path> reports;
    agent.pathCompleted.Add([&](const Path& p) { reports.push_back(p); });
    agent.StartPath(Cell(1, 1), Cell(2, 2));
    // Replaces the request above before it is answered, leaving one pending request and one
    // report, for the second start.
    agent.StartPath(Cell(5, 5), Cell(15, 5));
    EXPECT_FALSE(agent.IsDone());
    EXPECT_EQ(system.pendingCount(), 1u);
    Frames(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].requestedStart, Cell(5, 5));
    EXPECT_TRUE(agent.IsDone());
    agent.StartPath(Cell(5, 5), Cell(15, 5));
    Destroy(walker);
    Frames(2);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(system.pendingCount(), 0u);
}

TEST_F(PathfindingSystemTest, RescanAppliesToSearchesInProgress) {
    std::vector<Answer> answers;
    system.RequestPath(Cell(5, 5), Cell(15, 5), Record(answers));
    Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_NEAR(answers[0].path.Length(), 25.3137f, 1e-3f);

    // A building closes the gap at the top, leaving a way round the bottom instead.
    system.nodeBudgetPerFrame = 15;
    system.RequestPath(Cell(5, 5), Cell(15, 5), Record(answers));
    Frames(2);  // part way through on the old grid
    ASSERT_EQ(answers.size(), 1u);
    // Column 10 is now blocked from row 5 up and open in rows 0 to 4. The region below spans the
    // whole column, so the old wall's cells are cleared as well.
    obstacles.rects = {{10, 5, 11, 20}};
    graph->Rescan({10, 0, 0}, {11, 0, 20});
    for (int i = 0; i < 200 && answers.size() < 2; ++i) Frames(1);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[1].path.success());
    EXPECT_GT(Clearance(answers[1].path, obstacles), 0.25f);
    float lowest = 99;
    for (glm::vec3 p : answers[1].path.points) lowest = std::min(lowest, p.z);
    // Row 4 is the nearest open one, and its centre lies at z = 4.5; going lower would be a
    // detour.
    EXPECT_FLOAT_EQ(lowest, 4.5f);
}

TEST_F(PathfindingSystemTest, ErrorsAndThrowingCallbacksDoNotStopTheQueue) {
    std::vector<Answer> answers;
    system.RequestPath(Cell(5, 5), {50, 0, 50}, Record(answers));
    system.RequestPath(Cell(1, 1), Cell(2, 2), [](const Path&) { throw std::runtime_error("bot broke"); });
    system.RequestPath(Cell(1, 1), Cell(3, 3), Record(answers));
    // Must exist before the frame runs to catch the error logged for the throwing callback.
    LogCapture log;
    Frames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].path.error, PathError::OutsideGraph);
    EXPECT_TRUE(answers[1].path.success());
    EXPECT_EQ(log.Count(LogLevel::Error, "[ex] bot broke"), 1u);

    // A world without a grid still answers through the callback, with an error instead of silence.
    World empty;
    std::vector<Path> none;
    PathfindingSystem::Of(empty).RequestPath(Cell(1, 1), Cell(2, 2), [&](const Path& p) { none.push_back(p); });
    empty.Step(kFrame);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].error, PathError::NoGraph);
}

}  // namespace
}  // namespace kestrel::test
