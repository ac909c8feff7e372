// The shipped animation clips and controllers load once the engine's and the
// game's types are registered: their curves name game fields (the camera's rates).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/clip_library.hpp"
#include "engine/runtime/engine_types.hpp"
#include "game/module.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ShippedClips, EveryClipAndControllerLoads) {
    mf::register_engine_types();
    game::module().register_all_types();
    mf::ClipLibrary lib(MF_CONTENT_DIR);
    int count = 0;
    const fs::path root = fs::path(MF_CONTENT_DIR) / "animations";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = "animations/" + fs::relative(entry.path(), root).generic_string();
        SCOPED_TRACE(path);
        std::string error;
        const bool is_controller = path.ends_with(".controller.json");
        const bool ok = is_controller ? lib.controller(path, &error) != nullptr : lib.clip(path, &error) != nullptr;
        EXPECT_TRUE(ok) << error;
        ++count;
    }
    EXPECT_GE(count, 2);
}

}  // namespace
