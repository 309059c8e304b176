// Physics-lite: ray casts against every shape, layer masks, triggers and the character controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"

namespace engine {
namespace {

// Records trigger callbacks as "enter:Name" / "exit:Name" (the other collider's object).
class Recorder : public Component {
public:
    // Built from copies of the names, so the record can still be read after the other object has
    // been destroyed.
    std::vector<std::string> events;
    // Counts arrivals of objects tagged "Player" and is not lowered on exit, so it tells how many
    // came in, not how many are inside.
    int playerEnters = 0;
    void OnTriggerEnter(Collider& other) override {
        events.push_back("enter:" + other.gameObject().Name());
        if (other.gameObject().HasTag("Player")) ++playerEnters;
    }
    void OnTriggerExit(Collider& other) override {
        events.push_back("exit:" + other.gameObject().Name());
    }
};

// Gives each test its own world and turns engine errors into test failures: the log sink collects
// error lines, and TearDown fails if any are left. A test that provokes errors on purpose must
// take them out with TakeErrors before it ends.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // While this sink is in place, lines below Error level are dropped rather than passed on
        // to the previous sink.
        oldSink_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            // The line arrives as a view, so its text is copied to outlive the call.
            if (level == LogLevel::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink's lambda holds a pointer to this fixture, so it has to be replaced before the
        // fixture goes away. Later log lines would otherwise write into freed memory.
        Log::SetSink(std::move(oldSink_));
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(errors_.empty()) << "unexpected error: " << errors_.front();
    }

    // Here pos is the middle of the box, size is its full extent and rot is in degrees. The engine
    // owns the object, and the returned reference is good until the object is destroyed.
    GameObject& Box(const std::string& name, glm::vec3 pos, glm::vec3 size, glm::vec3 rot = {},
                    bool trigger = false) {
        GameObject& o = engine.Create(name);
        o.SetLocalPosition(pos);
        o.SetLocalRotation(rot);
        auto& c = o.AddComponent<Collider>();
        c.kind = ColliderKind::Box;
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    GameObject& Sphere(const std::string& name, glm::vec3 pos, float radius, bool trigger = false) {
        GameObject& o = engine.Create(name);
        o.SetLocalPosition(pos);
        auto& c = o.AddComponent<Collider>();
        c.kind = ColliderKind::Sphere;
        c.radius = radius;
        c.isTrigger = trigger;
        return o;
    }
    // A walking body with no gravity unless asked, standing at `feet`.
    CharacterController& Walker(const std::string& name, glm::vec3 feet, float gravity = 0) {
        GameObject& o = engine.Create(name);
        o.AddTag("Player");
        o.SetLocalPosition(feet);
        auto& cc = o.AddComponent<CharacterController>();
        cc.gravity = gravity;
        return cc;
    }
    // The slab is 1 m thick, so its centre lies half a metre below the wanted top: Floor(-2) is
    // centred at y = -2.5 and its surface is at -2.
    GameObject& Floor(float top = 0) { return Box("Floor", {0, top - 0.5f, 0}, {40, 1, 40}); }
    void Frames(int n) {
        // Steps are a fixed 1/60 s, so Frames(60) is one second of game time whatever the speed of
        // the machine.
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 60);
    }
    // Takes the error lines logged so far (a test about an error reads it this way).
    std::vector<std::string> TakeErrors() { return std::exchange(errors_, {}); }

    // Declared before the sink and the error list, so it is destroyed after them. Anything it logs
    // while shutting down must not reach errors_, which is why TearDown has already put the old
    // sink back.
    Engine engine{1};

private:
    Log::Sink oldSink_;
    std::vector<std::string> errors_;
};

// ---- Ray casts ----

// One collider under test and the ray shot at it.
struct RayCase {
    const char* name;
    ColliderKind kind;
    glm::vec3 size;  // box: full size; sphere/capsule: x = radius, y = height
    glm::vec3 rot;
    glm::vec3 scale;
    glm::vec3 origin;
    glm::vec3 dir;
    float expected;  // < 0: no hit
    // The default is far beyond the shapes, so only the case about the limit sets it: a face at
    // 4.5 m with a limit of 4 must be a miss.
    float maxDistance = 100;
};
using V = glm::vec3;
// Rays from kFromLeft start 5 m from the origin, where the shapes stand, so an expected distance
// is 5 minus the half extent facing the ray: 4.5 for a unit box.
const V kOne(1, 1, 1), kNone(0, 0, 0), kPlusX(1, 0, 0), kFromLeft(-5, 0, 0);

// Checks the distance formula of each shape on the collider itself, without the search for the
// nearest hit that Physics::Raycast adds.
TEST_F(PhysicsTest, RaycastHitsEachShapeWhereItsTransformPutsIt) {
    // Half the diagonal of a 2 by 2 square. Turned 45 degrees, that box points an edge at the ray,
    // which meets it at 5 - 1.414 = 3.586.
    const float r2 = std::sqrt(2.0f);
    const auto B = ColliderKind::Box, S = ColliderKind::Sphere, C = ColliderKind::Capsule;
    // Rotation order matters in the "Y then X" case: the X turn acts on the shape first and stands
    // its long Z axis upright, and the Y turn leaves it so, giving 5 - 2 = 3. The other order
    // would lay it along X and give 4.5. A capsule's height includes its caps: at y = 0.9 the ray
    // is 0.4 above the cap centre at 0.5, so it hits sqrt(0.25 - 0.16) = 0.3 before the axis, at
    // 4.7.
    const RayCase cases[] = {
        {"unit box", B, kOne, kNone, kOne, kFromLeft, kPlusX, 4.5f},
        {"box turned 45 about Y meets its edge", B, V(2, 2, 2), V(0, 45, 0), kOne, kFromLeft,
         kPlusX, 5 - r2},
        {"long box turned 90 about Y lies along Z", B, V(4, 1, 1), V(0, 90, 0), kOne, V(0, 0, -5),
         V(0, 0, 1), 3},
        {"same box is thin along X", B, V(4, 1, 1), V(0, 90, 0), kOne, kFromLeft, kPlusX, 4.5f},
        {"Y then X: the long side ends up vertical", B, V(1, 1, 4), V(90, 90, 0), kOne, V(0, 5, 0),
         V(0, -1, 0), 3},
        {"scaled box", B, kOne, kNone, V(3, 1, 1), kFromLeft, kPlusX, 3.5f},
        {"unnormalised direction still gives metres", B, kOne, kNone, kOne, kFromLeft, V(7, 0, 0),
         4.5f},
        {"box beyond max distance", B, kOne, kNone, kOne, kFromLeft, kPlusX, -1, 4},
        {"box behind the ray", B, kOne, kNone, kOne, kFromLeft, V(-1, 0, 0), -1},
        {"ray starting inside a box", B, kOne, kNone, kOne, V(0.1f, 0, 0), kPlusX, -1},
        {"box passed above", B, kOne, kNone, kOne, V(-5, 0.6f, 0), kPlusX, -1},
        {"sphere", S, V(0.5f, 0, 0), kNone, kOne, V(0, 0, -5), V(0, 0, 1), 4.5f},
        {"sphere radius grows with the largest scale", S, V(0.5f, 0, 0), kNone, V(1, 3, 1),
         kFromLeft, kPlusX, 3.5f},
        {"sphere missed", S, V(0.5f, 0, 0), kNone, kOne, V(-5, 0.6f, 0), kPlusX, -1},
        {"capsule side", C, V(0.5f, 2, 0), kNone, kOne, kFromLeft, kPlusX, 4.5f},
        {"capsule top cap", C, V(0.5f, 2, 0), kNone, kOne, V(0, 5, 0), V(0, -1, 0), 4},
        {"capsule cap from the side", C, V(0.5f, 2, 0), kNone, kOne, V(-5, 0.9f, 0), kPlusX, 4.7f},
        {"capsule lying along X", C, V(0.5f, 2, 0), V(0, 0, 90), kOne, kFromLeft, kPlusX, 4},
        {"capsule scaled tall", C, V(0.5f, 2, 0), kNone, V(1, 2, 1), V(0, 5, 0), V(0, -1, 0), 3},
        {"capsule passed over", C, V(0.5f, 2, 0), kNone, kOne, V(-5, 1.1f, 0), kPlusX, -1},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = engine.Create(c.name);
        o.SetLocalRotation(c.rot);
        o.SetLocalScale(c.scale);
        auto& col = o.AddComponent<Collider>();
        col.kind = c.kind;
        // Only the fields that the kind uses are set from the shared size vector; the others keep
        // their defaults.
        if (c.kind == ColliderKind::Box) {
            col.size = c.size;
        } else {
            col.radius = c.size.x;
            col.height = c.size.y;
        }
        auto t = col.Raycast(c.origin, c.dir, c.maxDistance);
        if (c.expected < 0) {
            EXPECT_FALSE(t.has_value());
        } else {
            // Must be an ASSERT, because the next line reads the optional. A failure here ends the
            // whole test, so later cases in the table do not run.
            ASSERT_TRUE(t.has_value());
            EXPECT_NEAR(*t, c.expected, 1e-3f);
        }
        o.SetActive(false);
    }
}

// The parent's scale applies to the child's collider centre and to its size. The default 1 m box
// becomes 2 m wide around (10, 2, 0), so it spans x from 9 to 11 and y from 1 to 3: a ray at y = 0
// passes below it and one at y = 2 hits at x = 9.
TEST_F(PhysicsTest, RaycastFollowsParentTransformAndColliderCentre) {
    GameObject& parent = engine.Create("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    GameObject& child = engine.Create("Child", &parent);
    auto& c = child.AddComponent<Collider>();
    c.center = {0, 1, 0};  // local: scaled to 2 m up
    auto low = engine.physics().Raycast({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(low.has_value());
    auto hit = engine.physics().Raycast({0, 2, 0}, {1, 0, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9, 1e-4f);
    EXPECT_NEAR(hit->point.x, 9, 1e-4f);
    EXPECT_EQ(hit->collider, &c);
}

TEST_F(PhysicsTest, RaycastLayerMasks) {
    struct Case {
        int layer;
        unsigned mask;
        bool hit;
    };
    // Layers run from 0 to 31, one per mask bit. Layers 32 and -1 have no bit, so they must miss
    // even with the full mask; shifting a 32-bit value by those amounts would be undefined in C++.
    const Case cases[] = {
        {0, Physics::kAllLayers, true},
        {3, 1u << 3, true},
        {3, 1u << 2, false},
        {3, ~(1u << 3), false},
        {31, 1u << 31, true},
        {0, 0, false},
        {32, Physics::kAllLayers, false},
        {-1, Physics::kAllLayers, false},
    };
    GameObject& box = Box("Box", {5, 0, 0}, {1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE("layer " + std::to_string(c.layer) + " mask " + std::to_string(c.mask));
        box.SetLayer(c.layer);
        // The helper and the ray cast are held to the same table so that they cannot drift apart.
        EXPECT_EQ(LayerInMask(c.layer, c.mask), c.hit);
        EXPECT_EQ(engine.physics().Raycast({0, 0, 0}, {1, 0, 0}, 100, c.mask).has_value(), c.hit);
    }
}

// The normal belongs to the face that was hit and does not depend on the ray's direction. The
// slanted ray climbs 0.2 over its 4 m to the side face, arriving at y = 0.4, just under the top
// edge at 0.5, and must still report a plain -X.
TEST_F(PhysicsTest, RaycastReportsTheNormalOfTheSurfaceHit) {
    struct Case {
        const char* what;
        glm::vec3 rot;
        glm::vec3 origin, dir;
        glm::vec3 normal;
    };
    // A 2 × 1 × 4 box at the origin, turned as given.
    const Case cases[] = {
        {"top face from above", {}, {0.3f, 5, 0.5f}, {0, -1, 0}, {0, 1, 0}},
        {"bottom face from below", {}, {0, -5, 0}, {0, 1, 0}, {0, -1, 0}},
        {"side face, slanted ray", {}, {-5, 0.2f, 1}, {1, 0.05f, 0}, {-1, 0, 0}},
        {"long face near its edge", {}, {0.9f, 0.4f, 9}, {0, 0, -1}, {0, 0, 1}},
        {"turned 90° about y", {0, 90, 0}, {-9, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
        {"tilted 45° about z",
         {0, 0, 45},
         {0, 9, 0},
         {0, -1, 0},
         {-std::sqrt(0.5f), std::sqrt(0.5f), 0}},
    };
    GameObject& box = Box("Box", {0, 0, 0}, {2, 1, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No frame is stepped between turning the box and casting, so the query has to use the
        // transform as it stands now.
        box.SetLocalRotation(c.rot);
        auto hit = engine.physics().Raycast(c.origin, c.dir);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-4f);
        EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-3f);
        EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-3f);
    }
    box.SetActive(false);
    Sphere("Ball", {0, 0, 10}, 1);
    // The ray comes down half a metre off the centre of a 1 m ball. It touches at height sqrt(1 -
    // 0.25) = 0.866, so the normal is (0, 0.866, 0.5), already of unit length.
    auto hit = engine.physics().Raycast({0, 5, 10.5f}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->normal.y, std::sqrt(0.75f), 1e-3f)
        << "a sphere's normal points from its centre";
    EXPECT_NEAR(hit->normal.z, 0.5f, 1e-3f);
}

// ---- Overlap queries ----

TEST_F(PhysicsTest, OverlappingFindsSolidCollidersOnTheMaskOnly) {
    // The floor's surface is at y = 0, the wall's near face at x = 2.9, and the other piece fills
    // x from -2.5 to -1.5 up to y = 1. The cases below are measured against these planes.
    GameObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor.SetLayer(kLayerFloor);
    GameObject& wall = Box("Wall", {3, 1, 0}, {0.2f, 2, 10});
    wall.SetLayer(kLayerWall);
    GameObject& other = Box("Other", {-2, 0.5f, 0}, {1, 1, 1});
    other.SetLayer(kLayerFurniture);
    GameObject& zone = Box("UseZone", {0, 1, 0}, {6, 2, 6}, {}, true);
    zone.SetLayer(kLayerFurniture);
    GameObject& piece = Box("Piece", {0, 0.6f, 0}, {1, 1, 1});
    // A second, much larger collider on the same object that is not handed to the query. If its 8
    // m cube were tested too, the cases that expect no hits would fail.
    auto& pieceTrigger = piece.AddComponent<Collider>();
    pieceTrigger.isTrigger = true;
    pieceTrigger.size = {8, 8, 8};
    // The query tests just the colliders in this list. This relies on GetComponent returning the
    // first collider added, the 1 m box, and not the large trigger.
    std::vector<Collider*> mine{piece.GetComponent<Collider>()};
    mine.front()->isTrigger = true;  // a piece being moved is a trigger: it still counts
    const unsigned all = LayerBit(kLayerFloor) | LayerBit(kLayerWall) | LayerBit(kLayerFurniture);
    auto names = [&](unsigned mask) {
        std::vector<std::string> out;
        for (Collider* c : engine.physics().Overlapping(mine, mask, &piece))
            out.push_back(c->gameObject().Name());
        // Sorted so that the comparison does not depend on the order in which the query finds
        // colliders.
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const char* what;
        glm::vec3 pos, rot;
        std::vector<std::string> hits;
    };
    // The piece reaches 0.5 m from its centre when square and 0.707 m at its corners. At x = 2.2
    // it therefore ends at 2.7 when square, clear of the wall face at 2.9, but at 2.907 when
    // turned 45 degrees, which just overlaps.
    const Case cases[] = {
        {"lifted off the floor, clear of all", {0, 0.6f, 0}, {}, {}},
        {"sunk into the floor", {0, 0.4f, 0}, {}, {"Floor"}},
        {"pushed into the wall", {2.6f, 0.6f, 0}, {}, {"Wall"}},
        {"turned 45°: its corner reaches the wall", {2.2f, 1.2f, 0}, {0, 45, 0}, {"Wall"}},
        {"square, a hand's breadth from the wall", {2.2f, 1.2f, 0}, {}, {}},
        {"on another piece", {-1.6f, 1.2f, 0}, {}, {"Other"}},
        {"stacked just above another piece", {-2, 1.6f, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        piece.SetLocalPosition(c.pos);
        piece.SetLocalRotation(c.rot);
        EXPECT_EQ(names(all), c.hits) << "the use zone is a trigger and never blocks";
    }
    // Low enough to sink 0.1 m into the floor and far enough across to pass the wall face, so both
    // are reported together and the mask can then pick out one of them.
    piece.SetLocalPosition({2.6f, 0.4f, 0});
    piece.SetLocalRotation({});
    EXPECT_EQ(names(all), (std::vector<std::string>{"Floor", "Wall"}));
    EXPECT_EQ(names(LayerBit(kLayerWall)), (std::vector<std::string>{"Wall"}));
    EXPECT_TRUE(engine.physics().Overlapping(mine, all, &floor).size() == 1u)
        << "only the ignored subtree is left out";
    EXPECT_TRUE(engine.physics().Overlapping({}, all).empty());
}

// Needs no engine, so it does not use the fixture. An unknown name gives -1, which matches no
// mask, and a layer out of range gives an empty bit, so adding it to a mask changes nothing. Names
// are case sensitive.
TEST(LayerNameTest, NamedLayersAndUnknownNames) {
    EXPECT_EQ(LayerByName("Default"), 0);
    EXPECT_EQ(LayerByName("Furniture"), kLayerFurniture);
    EXPECT_EQ(LayerByName("Wall"), kLayerWall);
    EXPECT_EQ(LayerByName("Floor"), kLayerFloor);
    EXPECT_EQ(LayerByName("floor"), -1);
    EXPECT_EQ(LayerByName(""), -1);
    EXPECT_EQ(LayerBit(40), 0u);
}

// The far box is created before the near one, so a search that simply kept the first hit would
// fail. Along the ray the faces lie at 1.5 for the trigger, 3.5 for Near and 7.5 for Far.
TEST_F(PhysicsTest, RaycastNearestWinsAndSkipsTriggersInactiveAndDisabled) {
    GameObject& far = Box("Far", {8, 0, 0}, {1, 1, 1});
    GameObject& near = Box("Near", {4, 0, 0}, {1, 1, 1});
    GameObject& zone = Box("Zone", {2, 0, 0}, {1, 1, 1}, {}, true);
    Physics& ph = engine.physics();
    auto name = [&](std::optional<RaycastHit> h) {
        return h ? h->collider->gameObject().Name() : std::string("none");
    };
    EXPECT_EQ(name(ph.Raycast({0, 0, 0}, {1, 0, 0})), "Near");
    // The last argument makes triggers count as hits, and then the zone in front wins.
    EXPECT_EQ(name(ph.Raycast({0, 0, 0}, {1, 0, 0}, 1000, Physics::kAllLayers, true)), "Zone");
    near.SetActive(false);
    EXPECT_EQ(name(ph.Raycast({0, 0, 0}, {1, 0, 0})), "Far");
    near.SetActive(true);
    // Switching off the collider alone must have the same effect on rays as switching off its
    // object.
    near.GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(name(ph.Raycast({0, 0, 0}, {1, 0, 0})), "Far");
    // An inactive parent hides the child's collider too.
    GameObject& holder = engine.Create("Holder");
    GameObject& inner = engine.Create("Inner", &holder);
    inner.AddComponent<Collider>();
    inner.SetLocalPosition({1, 0, 0});
    holder.SetActive(false);
    EXPECT_EQ(name(ph.Raycast({0, 0, 0}, {1, 0, 0})), "Far");
    holder.SetActive(true);
    // Near is still disabled here. Inner's face at x = 0.5 comes first as soon as its parent is
    // active again.
    EXPECT_EQ(name(ph.Raycast({0, 0, 0}, {1, 0, 0})), "Inner");
    // A zero or broken direction hits nothing rather than everything.
    EXPECT_FALSE(ph.Raycast({0, 0, 0}, {0, 0, 0}).has_value());
    // Comparisons with NaN are false, so a range check can let a broken direction through unless
    // it is rejected beforehand.
    EXPECT_FALSE(ph.Raycast({0, 0, 0}, {NAN, 0, 0}).has_value());
    (void)far;
    (void)zone;
}

TEST_F(PhysicsTest, ClosestPointOnShapes) {
    auto& box = *Box("Box", {0, 0, 0}, {2, 2, 2}, {0, 45, 0}).GetComponent<Collider>();
    glm::vec3 p = box.ClosestPoint({-5, 0, 0});
    EXPECT_NEAR(p.x, -std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    glm::vec3 inside(0.2f, 0.1f, 0);
    // Compared exactly: a point inside must come back unchanged, without rounding from a trip into
    // local space and back.
    EXPECT_EQ(box.ClosestPoint(inside), inside);
    auto& ball = *Sphere("Ball", {0, 5, 0}, 1).GetComponent<Collider>();
    glm::vec3 q = ball.ClosestPoint({0, 5, 4});
    EXPECT_NEAR(q.z, 1, 1e-4f);
    EXPECT_NEAR(q.y, 5, 1e-4f);
}

// ---- Triggers ----

TEST_F(PhysicsTest, BodyWalkingInAndOutRaisesEnterAndExitOnBothSides) {
    // The zone covers x from 4 to 6. The hero is placed at 0, 5 and 9 directly, not walked with
    // Move, so triggers have to be found from where a body is and not from how it got there.
    GameObject& zone = Box("Zone", {5, 1, 0}, {2, 2, 2}, {}, true);
    auto& zoneRec = zone.AddComponent<Recorder>();
    auto& cc = Walker("Hero", {0, 0, 0});
    auto& heroRec = cc.gameObject().AddComponent<Recorder>();
    auto& zoneCol = *zone.GetComponent<Collider>();
    Frames(3);
    EXPECT_TRUE(zoneRec.events.empty());

    cc.gameObject().SetLocalPosition({5, 0, 0});
    Frames(3);
    EXPECT_EQ(zoneRec.events, (std::vector<std::string>{"enter:Hero"}));
    EXPECT_EQ(zoneRec.playerEnters, 1);
    EXPECT_EQ(heroRec.events, (std::vector<std::string>{"enter:Zone"}));
    // The controller has no Collider component of its own added here, yet it counts as one body
    // inside.
    EXPECT_EQ(zoneCol.OverlapCount(), 1);

    Frames(5);  // staying inside raises nothing more
    EXPECT_EQ(zoneRec.events.size(), 1u);

    cc.gameObject().SetLocalPosition({9, 0, 0});
    Frames(3);
    EXPECT_EQ(zoneRec.events, (std::vector<std::string>{"enter:Hero", "exit:Hero"}));
    EXPECT_EQ(heroRec.events, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
    EXPECT_EQ(zoneCol.OverlapCount(), 0);
}

// A ends at x = 1 and B starts at 1.5, so a jump to 2.6 leaves one and enters the other in the
// same update. The exit must come first: a listener that remembers its current area would
// otherwise clear the new one on the late exit.
TEST_F(PhysicsTest, StepFromOneTriggerIntoTheNextExitsFirst) {
    Box("A", {0, 1, 0}, {2, 2, 2}, {}, true);
    Box("B", {2.5f, 1, 0}, {2, 2, 2}, {}, true);
    Sphere("Round", {0, 1, 6}, 1, true);
    auto& cc = Walker("Hero", {0, 0, 0});
    auto& rec = cc.gameObject().AddComponent<Recorder>();
    Frames(3);
    cc.gameObject().SetLocalPosition({2.6f, 0, 0});
    Frames(3);
    cc.gameObject().SetLocalPosition({0, 0, 5.5f});
    Frames(3);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"enter:A", "exit:A", "enter:B", "exit:B", "enter:Round"}));
}

TEST_F(PhysicsTest, OverlapCountsBodiesOnlyTaggedCollidersAndControllers) {
    GameObject& zone = Box("Zone", {0, 1, 0}, {4, 2, 4}, {}, true);
    auto& col = *zone.GetComponent<Collider>();
    auto& rec = zone.AddComponent<Recorder>();
    auto& a = Walker("A", {-1, 0, 0});
    auto& b = Walker("B", {1, 0, 0});
    // A tagged object with a plain collider is a body; an untagged one is not.
    GameObject& ball = Sphere("Ball", {0, 1, 1}, 0.3f);
    ball.AddTag("Player");
    Sphere("Rock", {0, 1, -1}, 0.3f);
    Frames(3);
    // A, B and the tagged ball count, and the rock does not. The ball shows that the tag is enough
    // without a controller.
    EXPECT_EQ(col.OverlapCount(), 3);
    EXPECT_EQ(rec.playerEnters, 3);
    // A sensor carried by a body does not count its carrier.
    GameObject& sensor = engine.Create("Sensor", &a.gameObject());
    // The sensor sits at A's own position, well inside A's body, so a count of 0 can only come
    // from leaving out the object that carries it.
    sensor.AddComponent<Collider>().isTrigger = true;
    Frames(3);
    EXPECT_EQ(sensor.GetComponent<Collider>()->OverlapCount(), 0);
    a.gameObject().SetLocalPosition({10, 0, 0});
    Frames(3);
    EXPECT_EQ(col.OverlapCount(), 2);
    // Inside() holds the colliders that stand for the bodies, so membership is looked up through
    // BodyCollider().
    EXPECT_EQ(col.Inside().count(b.BodyCollider()), 1u);
    EXPECT_EQ(col.Inside().count(a.BodyCollider()), 0u);
}

// However a body vanishes, its enter must be matched by one exit. Destroying the object,
// deactivating it and disabling just the controller are tried in turn on one zone, and the full
// event list at the end shows neither a missing nor a doubled exit.
TEST_F(PhysicsTest, BodyDestroyedOrDisabledInsideExitsAndLeavesNothingBehind) {
    GameObject& zone = Box("Zone", {0, 1, 0}, {4, 2, 4}, {}, true);
    auto& col = *zone.GetComponent<Collider>();
    auto& rec = zone.AddComponent<Recorder>();
    auto& a = Walker("A", {0, 0, 0});
    auto& b = Walker("B", {1, 0, 0});
    Frames(3);
    ASSERT_EQ(col.OverlapCount(), 2);

    a.gameObject().Destroy();
    Frames(3);
    EXPECT_EQ(col.OverlapCount(), 1);
    b.gameObject().SetActive(false);
    EXPECT_EQ(col.OverlapCount(), 0);  // at once, not at the next physics step
    // B never moved, but coming back to life inside the zone is a new arrival and raises a second
    // enter.
    b.gameObject().SetActive(true);
    Frames(3);
    b.SetEnabled(false);  // the controller alone: its body is gone too
    Frames(3);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"enter:A", "enter:B", "exit:A", "exit:B",
                                                    "enter:B", "exit:B"}));
    EXPECT_EQ(col.OverlapCount(), 0);
}

TEST_F(PhysicsTest, TriggerDestroyedWithBodyInsideTellsTheBody) {
    GameObject& zone = Box("Zone", {0, 1, 0}, {4, 2, 4}, {}, true);
    auto& cc = Walker("Hero", {0, 0, 0});
    auto& rec = cc.gameObject().AddComponent<Recorder>();
    Frames(3);
    // The trigger is the side that goes away here, and the body must still get an exit that can
    // name it.
    zone.Destroy();
    Frames(3);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
    // A trigger that stops being one empties too.
    GameObject& other = Box("Other", {0, 1, 0}, {4, 2, 4}, {}, true);
    Frames(3);
    // Assigning this field tells nobody at the time, so the bodies inside are released during the
    // following frames.
    other.GetComponent<Collider>()->isTrigger = false;
    Frames(3);
    EXPECT_EQ(other.GetComponent<Collider>()->OverlapCount(), 0);
    EXPECT_EQ(rec.events.back(), "exit:Other");
}

// A trigger that switches itself off when the player arrives (a one-shot area).
class OneShot : public Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override {
        ++enters;
        // Runs in the middle of the engine's trigger pass, so the overlap being reported is ended
        // while its own callbacks are still going out.
        gameObject().GetComponent<Collider>()->SetEnabled(false);
    }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST_F(PhysicsTest, CallbackThatSwitchesItsTriggerOffKeepsEnterAndExitPaired) {
    GameObject& zone = Box("Zone", {0, 1, 0}, {4, 2, 4}, {}, true);
    auto& shot = zone.AddComponent<OneShot>();
    auto& a = Walker("A", {0, 0, 0}).gameObject().AddComponent<Recorder>();
    auto& b = Walker("B", {1, 0, 0}).gameObject().AddComponent<Recorder>();
    Frames(3);
    // A's enter switched the area off before A's side heard of it: the one who heard the enter
    // hears the exit, A hears neither, and B (due next in the same pass) never enters.
    EXPECT_EQ(shot.enters, 1);
    EXPECT_EQ(shot.exits, 1);
    EXPECT_TRUE(a.events.empty());
    EXPECT_TRUE(b.events.empty());
    EXPECT_EQ(zone.GetComponent<Collider>()->OverlapCount(), 0);
    zone.GetComponent<Collider>()->SetEnabled(true);
    // With OneShot disabled the area stays on this time. Both walkers have been standing inside
    // throughout, so turning the collider back on must count them as newly entered.
    zone.GetComponent<OneShot>()->SetEnabled(false);
    Frames(3);
    EXPECT_EQ(a.events, (std::vector<std::string>{"enter:Zone"}));
    EXPECT_EQ(b.events, (std::vector<std::string>{"enter:Zone"}));
}

// Tears the whole world down from inside a callback, as a scene change would.
class WorldEnder : public Component {
public:
    // Points to a counter kept by the test, because this component is itself destroyed in the
    // callback and could not be asked afterwards.
    int* calls = nullptr;
    void OnTriggerEnter(Collider&) override {
        // Counted before the teardown: once DestroyAll has run, this object may be gone and its
        // members must not be touched.
        ++*calls;
        engine().DestroyAll();
    }
};

// Two zones and two heroes in one place make four overlapping pairs. The first enter frees
// everything, so the pass must drop the other pairs, and the Recorders due to hear of the same
// enter, without using them; hence one call in total.
TEST_F(PhysicsTest, CallbackThatFreesEverythingLeavesNoDanglingWork) {
    int calls = 0;
    for (int i = 0; i < 2; ++i) {
        GameObject& zone = Box("Zone" + std::to_string(i), {0, 1, 0}, {4, 2, 4}, {}, true);
        zone.AddComponent<WorldEnder>().calls = &calls;
        zone.AddComponent<Recorder>();
        Walker("Hero" + std::to_string(i), {0, 0, 0}).gameObject().AddComponent<Recorder>();
    }
    // Called directly so that the teardown happens inside this very pass. The references made in
    // the loop are dead afterwards.
    engine.physics().UpdateTriggers();  // ASan reports any use of what was freed
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(engine.physics().Colliders().empty());
    // The emptied engine must still be able to step.
    Frames(3);
}

// ---- Character controller ----

TEST_F(PhysicsTest, ControllerStandsOnFloorAndFallsOntoIt) {
    Floor();
    // From 3 m with gravity 20 the fall is about 0.4 m after 0.2 s, and the landing comes after
    // about 0.55 s, well within the frames run below.
    auto& cc = Walker("Hero", {0, 3, 0}, 20);
    Frames(12);  // 0.2 s: still in the air
    EXPECT_FALSE(cc.IsGrounded());
    EXPECT_LT(cc.VerticalSpeed(), 0);
    EXPECT_LT(cc.gameObject().WorldPosition().y, 3);
    Frames(120);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(cc.gameObject().WorldPosition().y, 0, 1e-5f);
    // Exactly zero, so gravity does not build up while the body stands and cannot burst out when
    // it later steps off an edge.
    EXPECT_EQ(cc.VerticalSpeed(), 0);
    // Standing still is not a move: nothing for the client to redraw.
    (void)engine.TakeChanges();
    Frames(60);
    EXPECT_NEAR(cc.gameObject().WorldPosition().y, 0, 1e-5f);
    // The changes from the fall were taken just before, so this list covers only the second of
    // standing still.
    auto dirty = engine.TakeChanges().dirty;
    EXPECT_EQ(std::count(dirty.begin(), dirty.end(), cc.gameObject().Id()), 0);
}

TEST_F(PhysicsTest, ControllerFallsWhenNothingIsBelow) {
    auto& cc = Walker("Hero", {0, 0, 0}, 20);
    Frames(60);
    EXPECT_FALSE(cc.IsGrounded());
    EXPECT_LT(cc.gameObject().WorldPosition().y, -5);
}

// Falling 60 m at gravity 60 would reach about 85 m/s, or 1.4 m per frame, against a slab 2 cm
// thick. Testing only the end position of each frame would miss it.
TEST_F(PhysicsTest, FastFallDoesNotPassThroughAThinFloor) {
    Box("Slab", {0, -0.01f, 0}, {10, 0.02f, 10});
    auto& cc = Walker("Hero", {0, 60, 0}, 60);
    Frames(240);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(cc.gameObject().WorldPosition().y, 0, 1e-4f);
}

TEST_F(PhysicsTest, ControllerSlidesAlongWalls) {
    Floor();
    Box("Wall", {1, 1, 0}, {0.2f, 2, 20});
    auto& cc = Walker("Hero", {0, 0, 0}, 20);
    Frames(3);
    // No frames run between these calls, so Move alone must do the sliding. The 2 m push along X
    // stops at the wall face at 0.9 less the radius, while the 2 m along Z is kept in full.
    for (int i = 0; i < 40; ++i) cc.Move({0.05f, 0, 0.05f});
    glm::vec3 p = cc.gameObject().WorldPosition();
    EXPECT_NEAR(p.x, 0.9f - cc.radius, 1e-3f);
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
    EXPECT_TRUE(cc.IsGrounded());

    // A wall at 30 degrees: the body slides along it and never gets into it.
    GameObject& slant = Box("Slant", {10, 1, 0}, {0.2f, 2, 20}, {0, 30, 0});
    auto& col = *slant.GetComponent<Collider>();
    cc.gameObject().SetLocalPosition({8, 0, 0});
    for (int i = 0; i < 60; ++i) {
        cc.Move({0.1f, 0, 0});
        // Raised from the feet to the middle of the wall's height, so the closest point lies level
        // with it and the distance is measured in the ground plane.
        glm::vec3 at = cc.gameObject().WorldPosition() + glm::vec3(0, 1, 0);
        glm::vec3 q = col.ClosestPoint(at);
        EXPECT_GE(glm::length(glm::vec2(at.x - q.x, at.z - q.z)), cc.radius - 1e-3f);
    }
    // After reaching the wall, the rest of the push is projected onto it: the 4.46 m left times
    // sin 30 along the wall, of which cos 30 is +Z.
    EXPECT_NEAR(cc.gameObject().WorldPosition().z, 4.46f * 0.5f * 0.866f, 0.02f);
}

TEST_F(PhysicsTest, ControllerDoesNotTunnelThroughThinWalls) {
    Floor();
    Box("Thin", {1, 1, 0}, {0.02f, 2, 10});
    Sphere("Post", {1, 1, 4}, 0.05f);
    auto& cc = Walker("Hero", {0, 0, 0}, 20);
    Frames(3);
    // Each push is many times thicker than the 2 cm wall, and together they would carry the body
    // well past it.
    for (int i = 0; i < 20; ++i) cc.Move({0.29f, 0, 0});
    EXPECT_LT(cc.gameObject().WorldPosition().x, 1 - cc.radius + 1e-3f);
    cc.gameObject().SetLocalPosition({0, 0, 0});
    cc.Move({5, 0, 0});  // one long move is cut into short steps too
    EXPECT_LT(cc.gameObject().WorldPosition().x, 1 - cc.radius + 1e-3f);
    cc.gameObject().SetLocalPosition({0, 0, 4});
    // Aimed straight at the post, whose front at x = 0.95 stands out from the wall behind it, so
    // the body must stop 5 cm earlier than before.
    cc.Move({3, 0, 0});
    EXPECT_LT(cc.gameObject().WorldPosition().x, 1 - cc.radius - 0.05f + 1e-3f);
}

TEST_F(PhysicsTest, ControllerStepsUpLowStepsOnly) {
    struct Case {
        float stepTop;
        bool climbs;
    };
    // The climbing limit must lie between 0.34 and 0.6 m. The step's front is at x = 1 and its
    // middle at x = 2, where 40 pushes of 0.05 end, so climbing must not cost any forward travel.
    for (const Case& c : {Case{0.2f, true}, Case{0.34f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE("step " + std::to_string(c.stepTop));
        // A separate world per case keeps the steps of earlier cases out of the way; the fixture's
        // engine is not used here.
        Engine e(1);
        GameObject& floor = e.Create("Floor");
        floor.SetLocalPosition({0, -0.5f, 0});
        floor.AddComponent<Collider>().size = {40, 1, 40};
        GameObject& step = e.Create("Step");
        step.SetLocalPosition({2, c.stepTop / 2, 0});
        step.AddComponent<Collider>().size = {2, c.stepTop, 4};
        GameObject& hero = e.Create("Hero");
        auto& cc = hero.AddComponent<CharacterController>();
        for (int i = 0; i < 3; ++i) e.Step(1.0f / 60);
        // The case is about stepping up from the ground, so the body must have settled before it
        // is pushed.
        ASSERT_TRUE(cc.IsGrounded());
        for (int i = 0; i < 40; ++i) {
            cc.Move({0.05f, 0, 0});
            e.Step(1.0f / 60);
        }
        glm::vec3 p = hero.WorldPosition();
        if (c.climbs) {
            EXPECT_NEAR(p.y, c.stepTop, 1e-4f);
            EXPECT_NEAR(p.x, 2, 1e-3f);
        } else {
            EXPECT_NEAR(p.y, 0, 1e-4f);
            EXPECT_NEAR(p.x, 1 - cc.radius, 1e-3f);
        }
        EXPECT_TRUE(cc.IsGrounded());
    }
}

// The ledge ends at x = 1 and the pushes take the body to x = 2. The 2 m drop must not be treated
// as a step down: Move itself has to clear the grounded state, and gravity in the later frames
// does the falling.
TEST_F(PhysicsTest, ControllerWalksOffALedgeAndLandsBelow) {
    Floor(-2);
    Box("Ledge", {0, -0.5f, 0}, {2, 1, 2});
    auto& cc = Walker("Hero", {0, 0, 0}, 20);
    Frames(3);
    ASSERT_TRUE(cc.IsGrounded());
    for (int i = 0; i < 10; ++i) cc.Move({0.2f, 0, 0});
    EXPECT_FALSE(cc.IsGrounded());
    Frames(90);
    EXPECT_TRUE(cc.IsGrounded());
    EXPECT_NEAR(cc.gameObject().WorldPosition().y, -2, 1e-4f);
}

TEST_F(PhysicsTest, ControllerIgnoresItsOwnCollidersAndRejectsBrokenMoves) {
    Floor();
    auto& cc = Walker("Hero", {0, 0, 0}, 20);
    // This capsule overlaps the controller's own body, so if it counted as an obstacle the 1 m
    // move below would be blocked.
    auto& own = cc.gameObject().AddComponent<Collider>();  // an authored shape on the avatar
    own.kind = ColliderKind::Capsule;
    own.center = {0, 0.85f, 0};
    Frames(3);
    cc.Move({1, 0, 0});
    EXPECT_NEAR(cc.gameObject().WorldPosition().x, 1, 1e-4f);
    // A single NaN or infinity added to the position would spoil it for good, so such a move is
    // refused with one logged error and the body stays where it was.
    cc.Move({NAN, 0, 0});
    cc.Move({0, 0, INFINITY});
    glm::vec3 p = cc.gameObject().WorldPosition();
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_TRUE(std::isfinite(p.z));
    // Two errors for two bad moves. Taking them also empties the list, without which TearDown
    // would fail the test.
    EXPECT_EQ(TakeErrors().size(), 2u);
    // Rays never hit the controller's own body.
    auto hit = engine.physics().Raycast({-5, 1, 10}, {1, 0, 0});
    EXPECT_FALSE(hit.has_value());
}

}  // namespace
}  // namespace engine
