// Skinned meshes: weights and bind poses (headless), clips driving bones by
// path, bounds from the bones, kinematic body parts on bones, bones going
// away, model file checks, the vertex shader posing as the CPU reference
// does, and the GL renderer drawing the posed mesh.
#include <gtest/gtest.h>


#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/animation/animation.hpp"
#include "engine/animation/animation_types.hpp"
#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/geometry/primitive.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/gl_shaders.hpp"
#include "engine/render/gl/gl_skinned_mesh.hpp"
#include "engine/render/render_state.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "support/temp_dir.hpp"
#include "support/display.hpp"
#include "support/gl_context.hpp"
#include "support/test_world.hpp"

namespace mf {
namespace {

// One size serves the renderer's viewport, the render target and the camera projection in the
// drawing test. They must agree, or a projected world point would land on the wrong pixel.
constexpr int kWidth = 160, kHeight = 120;

// Each axis is checked separately with an absolute tolerance of 1e-4, and a failure does not stop
// the test, so one run reports every vertex that is off. `what` tells the vertices of a loop
// apart.
void expect_near(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// Two bones, "Root" at the origin and "Root/Arm" one metre up, and one
// triangle each: fully on Root, fully on Arm, and split half and half.
std::shared_ptr<SkinnedMeshData> two_bone_mesh() {
    auto mesh = std::make_shared<SkinnedMeshData>();
    mesh->bone_paths = {"Root", "Root/Arm"};
    // Bind poses are given in model space, not relative to the parent. As Root sits at the origin,
    // the arm's (0, 1, 0) is also its local offset here.
    mesh->bind_poses = {Mat4(1.f), glm::translate(Mat4(1.f), Vec3{0, 1, 0})};
    mesh->compute_inverse_bind_poses();
    // Adds a vertex and its weights together, so the two arrays stay parallel by index. There is
    // no index list: each call appends three vertices in a row. SkinWeights holds four bone
    // indices first, then the four matching weights.
    const auto tri = [&](Vec3 a, SkinWeights w) {
        for (const Vec3 p : {a, a + Vec3{0.1f, 0, 0}, a + Vec3{0, 0.1f, 0}}) {
            mesh->vertices.push_back({p, {0, 0, -1}, {1, 1, 1, 1}});
            mesh->weights.push_back(w);
        }
    };
    tri({0, 0.5f, 0}, {{0, 0, 0, 0}, {1, 0, 0, 0}});
    tri({0, 2, 0}, {{1, 0, 0, 0}, {1, 0, 0, 0}});
    // Vertices 6 to 8 name both bones at 0.5 each. Unused slots keep bone 0 with weight 0, which
    // adds nothing to the blend.
    tri({0, 1.5f, 0}, {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}});
    // Runs last, once the vertices, the weights and the inverse bind poses are filled in.
    mesh->compute_bone_boxes();
    return mesh;
}

// Gives each test its own temporary content directory and its own world, so files and objects
// don't leak from one test into the next.
class SkinnedTest : public ::testing::Test {
protected:
    SkinnedTest() {
        // Component types are registered before the world exists and before a test adds components
        // to it.
        register_render_types();
        register_geometry_types();
        register_physics_types();
        register_animation_types();
        // The log is shared by the whole process, so the destructor has to switch this back on for
        // the tests that follow.
        Log::instance().set_diagnostics_to_stderr(false);
        world_ = std::make_unique<test::TestWorld>(content_.path());
    }
    ~SkinnedTest() override {
        // The world goes first, while the log is still muted and the content directory still
        // exists.
        world_.reset();
        Log::instance().set_diagnostics_to_stderr(true);
    }

    // A model object at `at` with the two-bone mesh, animated by `clip` (if any).
    SkinnedMeshRenderer& model(Vec3 at, const std::string& clip = "") {
        SceneObject& obj = world_->create_object("Model");
        obj.transform().set_position(at);
        auto* skin = obj.add_component<SkinnedMeshRenderer>();
        // The mesh is set before the Animation is added, because setting it creates the bone
        // objects that the clip addresses by path.
        skin->set_mesh(two_bone_mesh());
        if (!clip.empty()) {
            // The file name is fixed, so a second animated model in the same test would overwrite
            // the first one's clip. The path is relative to the world's content root.
            content_.write("animations/clip.json", clip);
            auto* anim = obj.add_component<Animation>();
            anim->clips = {{"pose", "animations/clip.json", WrapMode::Loop, 1, 0}};
            anim->play_automatically = true;
        }
        return *skin;
    }
    // Advances in fixed steps of 1/60 s, so clip times are the same on every run: 9 frames are
    // 0.15 s, 18 are 0.3 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->step_frame(1.0 / 60);
    }

    // Declared before world_, so it is built first, when the world's constructor needs its path,
    // and is removed last.
    test::TempDir content_{"skin"};
    std::unique_ptr<test::TestWorld> world_;
};

// Holds the arm turned 90 degrees about z, so it points along -x.
const char* kArmSideways = R"({"length": 1, "curves": [
    {"path": "Root/Arm", "property": "euler.z", "keys": [[0, 90], [1, 90]]}]})";

TEST_F(SkinnedTest, BonesAreNamedChildrenMadeAtTheirRestPose) {
    SkinnedMeshRenderer& skin = model({2, 0, 0});
    ASSERT_EQ(skin.bones.size(), 2u);
    SceneObject* arm = skin.object().find_path("Root/Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(skin.bones[1].get(), arm);
    EXPECT_EQ(skin.root_bone.get(), skin.object().find_path("Root"));
    // The model stands at x = 2 and the arm rests one metre above Root, so the bone's world
    // position is (2, 1, 0).
    expect_near(arm->transform().position(), {2, 1, 0}, "arm bone");
    // Bones already there are used, not doubled.
    skin.set_mesh(two_bone_mesh());
    // The second mesh names the same paths. The same object pointer and a single child under Root
    // show that the existing bones were looked up and bound again.
    EXPECT_EQ(skin.bones[1].get(), arm);
    EXPECT_EQ(skin.object().find_path("Root")->children().size(), 1u);
}

TEST_F(SkinnedTest, ABoneTurnedByAClipMovesExactlyItsVerticesAndBlendsTheShared) {
    SkinnedMeshRenderer& skin = model({0, 0, 0}, kArmSideways);
    // Taken before the first frame, so the clip has not touched the arm yet. vertices() gives
    // world positions, which equal model positions here because the model stands unturned at the
    // origin.
    const std::vector<MeshVertex> rest = skin.vertices();
    // Both keys of the curve hold 90 degrees, so the exact clip time doesn't matter.
    frames(2);
    const std::vector<MeshVertex> posed = skin.vertices();
    ASSERT_EQ(posed.size(), 9u);
    // Arm turned: a local point (x, y) above the arm's origin goes to (-y, x).
    const auto turned = [](Vec3 p) { return Vec3{-(p.y - 1), 1 + p.x, p.z}; };
    for (int v = 0; v < 9; ++v) {
        const Vec3 p = rest[v].position;
        // Vertices 0 to 2 follow Root and stay, 3 to 5 follow the arm, 6 to 8 take the average.
        // Vertex 3 goes from (0, 2, 0) to (-1, 1, 0). Vertex 6 at (0, 1.5, 0) would turn to (-0.5,
        // 1, 0), so half and half gives (-0.25, 1.25, 0).
        const Vec3 want = v < 3 ? p : v < 6 ? turned(p) : (p + turned(p)) * 0.5f;
        expect_near(posed[v].position, want, fmt::format("vertex {}", v));
    }
    // The face normals follow too: still unit length.
    EXPECT_NEAR(length(posed[4].normal), 1.f, 1e-4f);
}

TEST_F(SkinnedTest, TheBindPoseGivesTheRestMeshWhereverTheModelStands) {
    SceneObject& obj = world_->create_object("Zombie");
    obj.transform().set_position({3, 0, -2});
    obj.transform().set_euler({0, 30, 0});
    auto* skin = obj.add_component<SkinnedMeshRenderer>();
    skin->model = "models/zombie_skinned.json";
    std::string error;
    // Read from the shipped content directory, not from the fixture's temporary one, and handed
    // over as a built mesh below.
    const auto def = load_skinned_model(MF_CONTENT_DIR, skin->model, &error);
    ASSERT_NE(def, nullptr) << error;
    skin->set_mesh(build_skinned_mesh(*def));
    frames(1);
    const SkinnedMeshData& mesh = *skin->mesh();
    const std::vector<MeshVertex> posed = skin->vertices();
    ASSERT_EQ(posed.size(), mesh.vertices.size());
    // At rest, a bone's world matrix times its inverse bind pose reduces to the model's own
    // matrix. With weights that sum to one, blended vertices reduce to it as well, so a single
    // matrix predicts the whole mesh.
    const Mat4 m = obj.transform().world_matrix();
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
        expect_near(posed[v].position, Vec3(m * Vec4(mesh.vertices[v].position, 1.f)),
                    fmt::format("vertex {}", v));
    // The named hierarchy is there for clips to reach.
    for (const char* path : {"Hips/Spine/Chest/Head", "Hips/Spine/Chest/UpperArm.L/LowerArm.L",
                             "Hips/UpperLeg.R/LowerLeg.R"})
        EXPECT_NE(obj.find_path(path), nullptr) << path;
}

TEST_F(SkinnedTest, WeightsOfTheShippedModelAddUpAndBlendOnlyNearJoints) {
    std::string error;
    const auto def = load_skinned_model(MF_CONTENT_DIR, "models/zombie_skinned.json", &error);
    ASSERT_NE(def, nullptr) << error;
    const auto mesh = build_skinned_mesh(*def);
    ASSERT_EQ(mesh->weights.size(), mesh->vertices.size());
    int blended = 0;
    // If the head bone were missing, this would be the number of bones, an index no vertex can
    // validly carry, and the head check below would fail.
    const auto head = static_cast<int>(
        std::find(mesh->bone_paths.begin(), mesh->bone_paths.end(), "Hips/Spine/Chest/Head") - mesh->bone_paths.begin());
    for (std::size_t v = 0; v < mesh->weights.size(); ++v) {
        const SkinWeights& w = mesh->weights[v];
        EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.f, 1e-5f);
        // A second weight above zero marks a vertex shared between bones.
        if (w.weight[1] > 0) ++blended;
        // The head part lists only the head bone.
        if (mesh->vertices[v].position.y > 1.7f && std::abs(mesh->vertices[v].position.x) < 0.2f) {
            EXPECT_EQ(w.bone[0], head) << v;
        }
    }
    // Some vertices must blend, or the joints would be rigid; some must not, or the blend would
    // have spread over the whole body.
    EXPECT_GT(blended, 0);
    EXPECT_LT(blended, static_cast<int>(mesh->weights.size()));
}

TEST_F(SkinnedTest, TheShippedWalkMovesTheLegsAndKeepsTheHeadOnTop) {
    SceneObject& obj = world_->create_object("Zombie");
    auto* skin = obj.add_component<SkinnedMeshRenderer>();
    std::string error;
    const auto def = load_skinned_model(MF_CONTENT_DIR, "models/zombie_skinned.json", &error);
    ASSERT_NE(def, nullptr) << error;
    skin->set_mesh(build_skinned_mesh(*def));
    World& w = *world_;
    // The shipped clip, read from the shipped content.
    auto* anim = obj.add_component<Animation>();
    const std::filesystem::path src = std::filesystem::path(MF_CONTENT_DIR) / "animations/zombie_skinned_walk.json";
    // copy_file does not create directories, so the target folder has to be there first.
    std::filesystem::create_directories(content_.path() / "animations");
    std::filesystem::copy_file(src, content_.path() / "animations/walk.json");
    anim->clips = {{"walk", "animations/walk.json", WrapMode::Loop, 1, 0}};
    anim->play_automatically = true;
    // Measured before the first step, while the bones are still at rest, as the baseline for the
    // walking pose.
    const Bounds rest = skin->bounds();
    // Eighteen frames put the clip at about 0.3 s, a moment when the legs are apart.
    for (int i = 0; i < 18; ++i) w.step_frame(1.0 / 60);
    const Bounds walking = skin->bounds();
    // A leg swings forward or back: the mesh gets deeper; the head stays about as high.
    EXPECT_GT(walking.size().z, rest.size().z + 0.1f);
    EXPECT_NEAR(walking.max.y, rest.max.y, 0.15f);
}

TEST_F(SkinnedTest, FramesPoseNoVertexAndTheBoneBoundsHoldThePosedMeshSnugly) {
    SceneObject& obj = world_->create_object("Zombie");
    obj.transform().set_position({1, 0, -3});
    obj.transform().set_euler({0, 40, 0});
    auto* skin = obj.add_component<SkinnedMeshRenderer>();
    std::string error;
    const auto def = load_skinned_model(MF_CONTENT_DIR, "models/zombie_skinned.json", &error);
    ASSERT_NE(def, nullptr) << error;
    skin->set_mesh(build_skinned_mesh(*def));
    auto* anim = obj.add_component<Animation>();
    std::filesystem::create_directories(content_.path() / "animations");
    std::filesystem::copy_file(std::filesystem::path(MF_CONTENT_DIR) / "animations/zombie_skinned_walk.json",
                               content_.path() / "animations/walk.json");
    anim->clips = {{"walk", "animations/walk.json", WrapMode::Loop, 1, 0}};
    anim->play_automatically = true;
    // Samples the walk at four moments, about 0.15, 0.3, 0.45 and 0.6 s, so the bounds are tried
    // on different poses.
    for (int stride = 0; stride < 4; ++stride) {
        // The counter is read anew in each round, because the vertices() call further down poses
        // on the CPU itself and would otherwise be charged to the next frames.
        const std::uint64_t skinned_before = cpu_skinned_vertex_count();
        frames(9);
        EXPECT_EQ(cpu_skinned_vertex_count(), skinned_before) << "a frame posed vertices on the CPU";
        // Bounds from the bones alone hold every vertex the reference poses, within a hand's breadth.
        const Bounds b = skin->bounds();
        const std::vector<MeshVertex> posed = skin->vertices();
        // Starts from a real vertex. Starting from an empty box at the origin would stretch the
        // result towards a point the mesh doesn't touch, as the model stands at (1, 0, -3).
        Bounds tight{posed.front().position, posed.front().position};
        for (const MeshVertex& v : posed) {
            tight.encapsulate(v.position);
            // The size grows by 1e-4 in total, half of that on each side, so that rounding doesn't
            // push out a vertex lying exactly on a face.
            EXPECT_TRUE(Bounds::from_center_size(b.center(), b.size() + Vec3(1e-4f)).contains(v.position));
        }
        // Compares whole extents, so the 0.25 covers the slack of both sides of an axis together.
        // Without this limit, a hugely oversized box would pass the containment check.
        for (int axis = 0; axis < 3; ++axis) EXPECT_LT(b.size()[axis] - tight.size()[axis], 0.25f) << axis;
    }
}

TEST_F(SkinnedTest, AKinematicBodyPartOnABoneIsHitWhereTheAnimationPutsIt) {
    SkinnedMeshRenderer& skin = model({0, 0, 0}, kArmSideways);
    SceneObject& arm = *skin.bones[1].get();
    auto* box = arm.add_component<BoxCollider>();
    box->size = {0.2f, 1, 0.2f};
    // The box is in the bone's own space and reaches from the joint to one metre above it. At rest
    // it covers y from 1 to 2 in the world; turned, it covers x from -1 to 0 and y from 0.9 to
    // 1.1.
    box->center = {0, 0.5f, 0};
    // Kinematic, so the clip that moves the bone decides where the body is, not gravity or
    // contacts.
    arm.add_component<Rigidbody>()->is_kinematic = true;
    frames(3);
    PhysicsWorld& phys = physics(*world_);
    RaycastHit hit;
    // Turned: the arm lies along -x at y = 1.
    ASSERT_TRUE(phys.ray_cast({-0.7f, 10, 0}, {0, -1, 0}, 50.f, hit));
    EXPECT_EQ(hit.object.get(), &arm);
    // The ray comes straight down at x = -0.7 and meets the turned box on its upper side: centre
    // line at y = 1 plus half the 0.2 thickness.
    EXPECT_NEAR(hit.point.y, 1.1f, 1e-3f);
    // Where it stood at rest (upright, up to y = 2) there is nothing.
    EXPECT_FALSE(phys.ray_cast({0, 1.8f, 10}, {0, 0, -1}, 50.f, hit));
}

TEST_F(SkinnedTest, AKinematicBodyPartSwungByAClipPushesADynamicBody) {
    SkinnedMeshRenderer& skin = model({0, 0, 0}, R"({"length": 1, "curves": [
        {"path": "Root", "property": "position.x", "keys": [[0, 0], [1, 3]]}]})");
    SceneObject& root = *skin.root_bone.get();
    // Half the box is 0.25 and the ball's radius is 0.25, so they touch once Root reaches x = 1,
    // with the ball resting at 1.5.
    root.add_component<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    root.add_component<Rigidbody>()->is_kinematic = true;
    SceneObject& ball = world_->create_object("Ball");
    ball.transform().set_position({1.5f, 0, 0});
    ball.add_component<SphereCollider>()->radius = 0.25f;
    // Without gravity the ball stays at the height of the box, and a sideways push is what can
    // move it.
    ball.add_component<Rigidbody>()->use_gravity = false;
    // Forty frames are about 0.67 s, which ends before the one-second clip loops and takes Root
    // back to x = 0.
    frames(40);
    // The ball started at 1.5, so the margin of 0.1 asks for a real push rather than solver
    // jitter.
    EXPECT_GT(ball.transform().position().x, 1.6f);
}

TEST_F(SkinnedTest, BonesGoingAwayLeaveTheirVerticesWhereTheyWere) {
    SkinnedMeshRenderer& skin = model({0, 0, 0}, kArmSideways);
    frames(2);
    const std::vector<MeshVertex> before = skin.vertices();
    // Inactive bones still hold their pose.
    skin.bones[1]->set_active(false);
    frames(2);
    for (std::size_t v = 0; v < before.size(); ++v) expect_near(skin.vertices()[v].position, before[v].position, "inactive");
    // Arm is a child of Root, so destroying Root takes both bones. The frames that follow let the
    // removal take effect before the handles are tested.
    world_->destroy(skin.root_bone.get());
    frames(2);
    // The bone entries are handles that turn false once their object is gone. The list itself
    // keeps its length, so the bone indices in the weights still fit.
    EXPECT_FALSE(skin.bones[0]);
    EXPECT_FALSE(skin.bones[1]);
    // Fatal on a mismatch, because the loop below indexes both arrays by the same v.
    ASSERT_EQ(skin.vertices().size(), before.size());
    for (std::size_t v = 0; v < before.size(); ++v) expect_near(skin.vertices()[v].position, before[v].position, "destroyed");
}

TEST_F(SkinnedTest, BrokenModelFilesNameTheFileTheEntryAndTheField) {
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> expected;  // pieces of the message
    };
    const std::string bone = R"({"name": "Hips"})";
    const std::string part = R"({"shape": "Box"})";
    // One bone more than the vertex shader's palette holds.
    std::string chain = R"({"name": "B0"})";
    // B0 is already in the string and the loop adds B1 up to B followed by max_skin_bones, which
    // makes max_skin_bones + 1 in total. Each bone names the one before it as parent, so the count
    // is the sole fault. Doubled braces are literal braces to fmt.
    for (std::size_t i = 1; i <= max_skin_bones; ++i) chain += fmt::format(R"(, {{"name": "B{}", "parent": "B{}"}})", i, i - 1);
    // Each case breaks one thing and keeps the rest valid, so the message must come from that
    // fault. Entries are counted from 0: the Teapot is the second part and is reported as "part
    // 1".
    const std::vector<Case> cases{
        {"not json", "{", {"bad0.json"}},
        {"no bones", R"({"parts": [)" + part + "]}", {"\"bones\"", "non-empty"}},
        {"no parts", R"({"bones": [)" + bone + "]}", {"\"parts\"", "non-empty"}},
        {"bone without name", R"({"bones": [{"position": [0, 1, 0]}], "parts": [)" + part + "]}",
         {"bone 0", "\"name\"", "missing"}},
        {"bone position", R"({"bones": [{"name": "A", "position": [0, 1]}], "parts": [)" + part + "]}",
         {"bone 0", "\"position\"", "3 numbers"}},
        {"parent after child",
         R"({"bones": [{"name": "A", "parent": "B"}, {"name": "B"}], "parts": [)" + part + "]}",
         {"bone 0", "\"parent\"", "\"B\""}},
        {"same name twice", R"({"bones": [)" + bone + "," + bone + R"(], "parts": [)" + part + "]}",
         {"bone 1", "\"name\"", "Hips"}},
        {"bad shape", R"({"bones": [)" + bone + R"(], "parts": [)" + part + R"(, {"shape": "Teapot"}]})",
         {"part 1", "\"shape\"", "Teapot"}},
        {"unknown part bone", R"({"bones": [)" + bone + R"(], "parts": [{"shape": "Box", "bones": ["Tail"]}]})",
         {"part 0", "\"bones\"", "Tail"}},
        {"bad colour", R"({"bones": [)" + bone + R"(], "parts": [{"shape": "Box", "color": "red"}]})",
         {"part 0", "\"color\""}},
        {"negative blend", R"({"blend": -1, "bones": [)" + bone + R"(], "parts": [)" + part + "]}", {"\"blend\""}},
        // Numbers beyond float range are infinite once read and would turn every vertex into NaN.
        {"infinite blend", R"({"blend": 1e308, "bones": [)" + bone + R"(], "parts": [)" + part + "]}", {"\"blend\""}},
        {"infinite bone position", R"({"bones": [{"name": "A", "position": [0, 1e308, 0]}], "parts": [)" + part + "]}",
         {"bone 0", "\"position\""}},
        {"too many bones", R"({"bones": [)" + chain + R"(], "parts": [)" + part + "]}",
         {"\"bones\"", fmt::format("at most {}", max_skin_bones)}},
        {"infinite part size", R"({"bones": [)" + bone + R"(], "parts": [{"shape": "Box", "size": [1, -1e300, 1]}]})",
         {"part 0", "\"size\""}},
    };
    // Numbers the files in table order. The first case expects "bad0.json" in its message, so it
    // has to stay first.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = fmt::format("models/bad{}.json", n++);
        content_.write(path, c.json);
        std::string error;
        EXPECT_EQ(load_skinned_model(content_.path(), path, &error), nullptr);
        // The path is required in every message, on top of the pieces the case lists.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        for (const std::string& piece : c.expected) EXPECT_NE(error.find(piece), std::string::npos) << error;
    }
    // Through the component: nothing is built and the message says why.
    SceneObject& obj = world_->create_object("Broken");
    auto* skin = obj.add_component<SkinnedMeshRenderer>();
    skin->model = "models/missing.json";
    std::string error;
    // The failure comes back as false plus a message, and the component is left without a mesh.
    EXPECT_FALSE(skin->build(&error));
    EXPECT_NE(error.find("models/missing.json"), std::string::npos) << error;
    EXPECT_EQ(skin->mesh(), nullptr);
    EXPECT_TRUE(skin->vertices().empty());
    // A component without a mesh must still get through a frame.
    frames(1);
}

// --- Drawing -----------------------------------------------------------------------

// The shipped vertex shader and palette, read back through transform
// feedback, put every vertex where the CPU reference does: rigid, blended,
// on a model moved and turned in the world.
TEST_F(SkinnedTest, TheVertexShaderPosesAsTheCpuReferenceDoes) {
    MF_NEED_DISPLAY(test::have_gl_context(), "no display or no GL 3.3 context");
    SkinnedMeshRenderer& skin = model({2, 0.5f, -1}, kArmSideways);
    skin.object().transform().set_euler({0, 30, 0});
    frames(2);
    // The CPU result is taken from the same pose whose palette is uploaded below; no frame runs in
    // between.
    const std::vector<MeshVertex> want = skin.vertices();

    gl::ShaderSource probe = gl::skinned_lit_shader();
    // Transform feedback outputs are fixed when a program is linked, so the name has to be set
    // before build_program.
    probe.captured = "v_world";
    std::string error;
    // The lambda limits the leak check pause to the shader build; it ends as soon as the program
    // is returned.
    const gl::Program program = [&] {
        const test::LeakCheckPause driver;
        return gl::build_program(probe, gl::GlslDialect::desktop_330, &error);
    }();
    ASSERT_TRUE(program) << error;
    // Uploads the mesh in its bind pose. The posing itself is left to the shader and the palette.
    const gl::SkinnedGpuMesh mesh = gl::upload_skinned(*skin.mesh());
    ASSERT_EQ(mesh.count, static_cast<GLsizei>(want.size()));
    const gl::Buffer out = gl::make_buffer();
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, out.get());
    // One Vec3 per vertex, matching the single captured output: nine vertices of three floats make
    // 108 bytes.
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(want.size() * sizeof(Vec3)), nullptr,
                 GL_STATIC_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, out.get());
    glUseProgram(program.get());
    // Uniforms are written to the program in use, so this has to follow glUseProgram.
    gl::set_bone_palette(glGetUniformLocation(program.get(), "u_bones"), skin.palette());
    // Stops the pipeline after the vertex stage, so the draw fills the buffer without needing a
    // framebuffer.
    glEnable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(mesh.vao.get());
    // The mode must match the draw call's, or GL rejects the draw. Plain triangles are recorded in
    // vertex order, so entry v belongs to vertex v.
    glBeginTransformFeedback(GL_TRIANGLES);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    const auto* got = static_cast<const Vec3*>(
        glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(want.size() * sizeof(Vec3)),
                         GL_MAP_READ_BIT));
    // Mapping returns null on failure, and the loop below reads through this pointer.
    ASSERT_NE(got, nullptr);
    for (std::size_t v = 0; v < want.size(); ++v) expect_near(got[v], want[v].position, fmt::format("vertex {}", v));
    glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
    glBindVertexArray(0);
    glUseProgram(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SkinnedTest, TheGlRendererDrawsThePosedMeshWhereTheBonePutsIt) {
    MF_NEED_DISPLAY(test::have_gl_context(), "no display or no GL 3.3 context");
    GlRenderer* renderer = &world_->add_subsystem<GlRenderer>();
    {
        // Covers the renderer's init and ends with this block, so the rest of the test runs with
        // the leak check on.
        const test::LeakCheckPause driver;
        std::string error;
        ASSERT_TRUE(renderer->init(&error)) << error;
    }
    renderer->set_viewport(kWidth, kHeight);
    const test::RenderTarget target(kWidth, kHeight);
    // Fog would mix its own colour into the pixels, and the checks below depend on telling drawn
    // from undrawn.
    render_state(*world_).settings().fog = false;

    auto* cam = world_->create_object("Main Camera").add_component<Camera>();
    // With a black background, a pixel with some colour in it must have been drawn by the mesh.
    cam->background = Color::black();
    SceneObject& obj = world_->create_object("Zombie");
    obj.transform().set_position({0, -1, 4});
    auto* skin = obj.add_component<SkinnedMeshRenderer>();
    std::string error;
    const auto def = load_skinned_model(MF_CONTENT_DIR, "models/zombie_skinned.json", &error);
    ASSERT_NE(def, nullptr) << error;
    skin->set_mesh(build_skinned_mesh(*def));
    // Raise the left arm straight out sideways, away from the body.
    obj.find_path("Hips/Spine/Chest/UpperArm.L")->transform().set_local_euler({0, 0, -90});
    // Bound before the frame runs, so that the frame is drawn into this target and can be read
    // back from it.
    target.bind();
    world_->step_frame(1.0 / 60);
    EXPECT_GT(renderer->stats().triangles, 0);
    // Projects a world point with the same camera and size the frame used, then reads that pixel.
    // One non-zero channel is enough to count as lit.
    const auto lit = [&](Vec3 world_point) {
        const Vec3 s = cam->world_to_screen(world_point, {kWidth, kHeight});
        const test::Rgb p = target.pixel({s.x, s.y});
        return p.r + p.g + p.b > 0;
    };
    // The arm now reaches out at shoulder height; where it hung there is nothing.
    const Vec3 shoulder = obj.find_path("Hips/Spine/Chest/UpperArm.L")->transform().position();
    // The hanging arm points along -y, and -90 degrees about z turns that to -x. So the point 0.45
    // to the side is covered, and the one 0.45 below the shoulder is free. The -0.1 in z moves
    // both points towards the camera.
    EXPECT_TRUE(lit(shoulder + Vec3{-0.45f, 0, -0.1f}));
    EXPECT_FALSE(lit(shoulder + Vec3{0, -0.45f, -0.1f}));
}

}  // namespace
}  // namespace mf
