#pragma once
// A world as tests build it: in-memory services (a MemoryStore, headless
// platform services that report no network unless a test says otherwise, the
// headless rewarded-video fake), the engine's subsystems and every engine
// component type registered. Registration is strict from here on, so a test
// type used without being registered is a fatal diagnostic.
//     test::TestWorld w;                       // no content folder
//     test::TestWorld w{dir, {"splash", "menu"}};  // content and a scene table
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/platform/ads.hpp"
#include "engine/platform/services.hpp"
#include "engine/store/memory_store.hpp"

namespace mf::test {

// A scene table for tests that write their own scenes/<name>.json files.
inline const std::vector<std::string> kTestScenes{"splash", "menu", "mission"};

// The services a test world is given; a base so they outlive the world.
struct InMemoryServices {
    InMemoryServices();
    Services services();

    // Named apart from World's own accessors, which a TestWorld also has.
    MemoryStore memory;
    PlatformServices headless_platform{PlatformMode::headless};
    RewardedAds fake_ads{PlatformMode::headless};
};

class TestWorld : private InMemoryServices, public World {
public:
    explicit TestWorld(std::filesystem::path content_dir = {}, std::vector<std::string> scenes = {});
    // Tests that look at the physics step or the frame step pass a whole config.
    explicit TestWorld(World::Config config);

    MemoryStore& memory_store() { return memory; }
    PlatformServices& headless_platform_services() { return headless_platform; }
    RewardedAds& fake_ad_service() { return fake_ads; }
};

}  // namespace mf::test
