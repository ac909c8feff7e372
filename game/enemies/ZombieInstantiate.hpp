#pragma once
// ZombieInstantiate: the runner spawner. Every `timeinstantiate` seconds (the
// first after 0.1 s) it makes a random one of its `Zombie` templates at the
// next of its `Point`s in turn (1, 2, ..., last, 0, 1, ...), aimed at its
// `Target`, and names it "Enemy". It never stops on its own.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace game {

class ZombieInstantiate : public mf::Component {
public:
    static constexpr const char* type_name = "ZombieInstantiate";
    static void reflect(mf::TypeBuilder<ZombieInstantiate>& t);

    std::vector<mf::Handle<mf::SceneObject>> Point;
    std::vector<mf::TemplateRef> Zombie;
    mf::Handle<mf::SceneObject> Target;
    float timeinstantiate = 3.0f;
    int temp = 0;

    void on_first_frame() override;
    void inszombie();

    // Runners made so far (read by the listing and tests).
    int made() const { return made_; }

private:
    int made_ = 0;
};

}  // namespace game
