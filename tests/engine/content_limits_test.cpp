// Hostile content trees: files that are not plain files, files too big, too
// deep, fanning out, or holding numbers no double can hold are refused with a
// message naming the file, and the game keeps running; destroying many roots
// keeps the roots' order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/content_file.hpp"
#include "engine/scene/scene_builder.hpp"
#include "engine/scene/template.hpp"
#include "support/temp_dir.hpp"
#include "support/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using mf::LogCapture;
using mf::SceneBuilder;
using mf::World;

class ContentLimits : public ::testing::Test {
protected:
    void SetUp() override {
        mf::Log::instance().set_diagnostics_to_stderr(false);
        mf::Log::instance().reset_once_keys();
        dir_.make_dir("scenes");
        dir_.make_dir("templates");
        world_ = std::make_unique<mf::test::TestWorld>(dir_.path(), mf::test::kTestScenes);
    }
    void TearDown() override {
        world_.reset();
        mf::Log::instance().set_diagnostics_to_stderr(true);
    }
    void write(const std::string& rel, const std::string& text) const { dir_.write(rel, text); }

    const mf::test::TempDir dir_{"content_limits"};
    std::unique_ptr<mf::test::TestWorld> world_;
};

// A chain of `levels` objects, each the only child of the one before.
std::string nested_objects(int levels) {
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
        close += "]}";
    }
    return open + close;
}

int depth_below(const mf::SceneObject& o) {
    int depth = 0;
    for (const mf::SceneObject* c = &o; c->child_count() > 0; c = c->child(0)) ++depth;
    return depth;
}

TEST_F(ContentLimits, UnreadableContentFilesAreRefusedByName) {
    const std::string big_name = "templates/big.json";
    {
        // Sparse: over the limit on disk without writing the bytes.
        std::ofstream(dir_ / big_name) << " ";
        fs::resize_file(dir_ / big_name, mf::kMaxContentTextBytes + 1);
    }
    fs::create_symlink("/dev/zero", dir_ / "templates/zero.json");
    ASSERT_EQ(::mkfifo((dir_ / "templates/fifo.json").c_str(), 0600), 0);
    fs::create_directories(dir_ / "templates/folder.json");
    write("templates/plain.json", R"({"root": {"name": "Plain"}})");
    fs::create_symlink(dir_ / "templates/plain.json", dir_ / "templates/link.json");

    struct Case {
        const char* path;
        const char* message;  // empty: loads
    };
    const Case cases[] = {
        {"templates/zero.json", "not a regular file"},   // would grow without end
        {"templates/fifo.json", "not a regular file"},   // would block for ever
        {"templates/folder.json", "not a regular file"},
        {"templates/big.json", "larger than"},
        {"templates/missing.json", "cannot be opened"},
        {"templates/link.json", ""},  // a link to a plain file is a plain file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const auto tpl = world_->templates().load(c.path, &error);
        if (*c.message == '\0') {
            EXPECT_NE(tpl, nullptr) << error;
            continue;
        }
        EXPECT_EQ(tpl, nullptr);
        EXPECT_NE(error.find((dir_ / c.path).string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(ContentLimits, NumbersNoDoubleHoldsAreRefusedLikeSyntaxErrors) {
    write("scenes/splash.json", R"({"objects": [{"name": "Kept"}]})");
    ASSERT_TRUE(world_->load_scene_now(0));
    for (const char* text : {R"({"objects": [{"name": "A", "layer": 1e400}]})", R"({"objects": [{"name": "A",)",
                             R"({"objects": [{"name": "A", "transform": {"position": [-1e400, 0, 0]}}]})"}) {
        SCOPED_TRACE(text);
        write("scenes/splash.json", text);
        const LogCapture log;
        EXPECT_FALSE(world_->load_scene_now(0));
        EXPECT_TRUE(log.contains("scenes/splash.json: not valid JSON")) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_NE(world_->find("Kept"), nullptr);  // the running scene stays
    }
}

TEST_F(ContentLimits, NestingDeeperThanTheLimitIsCutThere) {
    for (const int levels : {SceneBuilder::max_nesting, 30000}) {
        SCOPED_TRACE(levels);
        write("scenes/splash.json", R"({"objects": [)" + nested_objects(levels) + "]}");
        const LogCapture log;
        ASSERT_TRUE(world_->load_scene_now(0));
        const mf::SceneObject* top = world_->find_path("L0");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(depth_below(*top), std::min(levels, SceneBuilder::max_nesting) - 1);
        EXPECT_EQ(log.count("nested deeper than"), levels > SceneBuilder::max_nesting ? 1u : 0u);
    }
    // The same through a template, under a parent that is already deep.
    write("templates/deep.json", R"({"root": )" + nested_objects(200) + "}");
    write("scenes/splash.json",
          R"({"objects": [{"name": "Top", "children": [{"template": "templates/deep.json"}]}]})");
    const LogCapture log;
    ASSERT_TRUE(world_->load_scene_now(0));
    EXPECT_EQ(depth_below(*world_->find_path("Top")), SceneBuilder::max_nesting - 1);
    EXPECT_TRUE(log.contains("templates/deep.json"));
}

TEST_F(ContentLimits, TemplatesThatFanOutStopAtTheObjectCap) {
    // Level i holds four copies of level i + 1: 4^12 objects if nothing stopped it.
    constexpr int kLevels = 12;
    for (int i = 0; i < kLevels; ++i) {
        std::string children;
        for (int k = 0; k < 4 && i + 1 < kLevels; ++k)
            children += std::string(k ? ", " : "") + R"({"template": "templates/fan)" + std::to_string(i + 1) + R"(.json"})";
        write("templates/fan" + std::to_string(i) + ".json",
              R"({"root": {"name": "Fan)" + std::to_string(i) + R"(", "children": [)" + children + "]}}");
    }
    std::string error;
    const auto tpl = world_->templates().load("templates/fan0.json", &error);
    ASSERT_NE(tpl, nullptr) << error;
    const LogCapture log;
    mf::SceneObject* root = world_->instantiate(*tpl);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->descendants().size(), SceneBuilder::max_objects_per_build);
    EXPECT_EQ(log.count("objects in one build"), 1u);
    // Each build has its own budget: a small template after the big one still builds whole.
    EXPECT_EQ(world_->instantiate(*world_->templates().load("templates/fan10.json"))->descendants().size(), 5u);
}

TEST_F(ContentLimits, DestroyingRootsKeepsTheOthersInOrder) {
    constexpr int kRoots = 300;
    std::vector<mf::SceneObject*> made;
    for (int i = 0; i < kRoots; ++i) made.push_back(&world_->create_object("R" + std::to_string(i)));
    // Every third, then a run at the front, so holes are squeezed out at least once.
    std::vector<std::string> expected;
    for (int i = 0; i < kRoots; ++i) {
        if (i % 3 == 0 || i < 120) world_->destroy(made[static_cast<std::size_t>(i)]);
        else expected.push_back("R" + std::to_string(i));
    }
    world_->step_frame(0.02);
    mf::SceneObject& late = world_->create_object("Late");  // after the squeeze
    expected.push_back("Late");
    world_->find("R121")->set_parent(&late);  // a root leaving the list without a destroy
    expected.erase(std::find(expected.begin(), expected.end(), "R121"));
    std::vector<std::string> names;
    for (const mf::SceneObject* r : world_->roots()) names.push_back(r->name());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(world_->find("R121")->parent(), &late);
    EXPECT_EQ(world_->find("R3"), nullptr);
}

}  // namespace
