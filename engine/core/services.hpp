#pragma once
// What a world is given when it is built: the settings store, the platform
// services (links, sharing, reachability, quit), the rewarded-video service
// and the start values of the audio and render settings. The world never makes
// any of these itself; asking for one it was not given is a fatal diagnostic.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mf {

class PlatformServices;
class RewardedAds;
class SettingsStore;
class Subsystem;
class World;

struct Services {
    SettingsStore* store = nullptr;
    PlatformServices* platform = nullptr;
    RewardedAds* ads = nullptr;
    float audio_volume = 1.f;  // master gain, 0-1
    int quality_level = -1;    // index into the render quality table; -1: the render module's default
};

// Makes one subsystem of a world being built; the world calls these in order.
using SubsystemFactory = std::function<std::unique_ptr<Subsystem>(World&)>;

}  // namespace mf
