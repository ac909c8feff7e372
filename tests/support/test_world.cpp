// The tests' world: in-memory services, the engine's subsystems and types.
#include "support/test_world.hpp"

#include <utility>

#include "engine/core/reflect.hpp"
#include "engine/runtime/engine_subsystems.hpp"
#include "engine/runtime/engine_types.hpp"

namespace mf::test {

namespace {

World::Config prepared(World::Config config) {
    // Before the world exists: its subsystems may look types up.
    TypeRegistry::instance().set_strict(true);
    register_engine_types();
    // Test scenes name their main camera as the game does.
    if (config.main_camera.empty()) config.main_camera = "Main Camera";
    return config;
}

}  // namespace

InMemoryServices::InMemoryServices() {
    // A bare test world is offline, as it was before it had platform services.
    headless_platform.set_reachability(Reachability::none);
}

Services InMemoryServices::services() {
    Services s;
    s.store = &memory;
    s.platform = &headless_platform;
    s.ads = &fake_ads;
    return s;
}

TestWorld::TestWorld(std::filesystem::path content_dir, std::vector<std::string> scenes)
    : TestWorld(World::Config{std::move(content_dir), 0.02f, true, std::move(scenes)}) {}

TestWorld::TestWorld(World::Config config)
    : World(prepared(std::move(config)), InMemoryServices::services(), engine_subsystems()) {}

}  // namespace mf::test
