#pragma once
// Usable level pieces: a door that slides open (and shut) when used, and a
// switch that passes the use on to the objects it works. Both answer the use
// action's "ActivateObject"; they do no work while at rest.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace game {

class UsableDoor : public mf::Component {
public:
    static constexpr const char* type_name = "UsableDoor";
    static void reflect(mf::TypeBuilder<UsableDoor>& t);

    mf::Vec3 openOffset{0.f, 0.f, 0.f};  // local, from the closed place to the open one
    float openTime = 1;                  // seconds for the whole slide
    bool isOpen = false;
    mf::AssetRef openSound;

    void on_create() override;
    void on_first_frame() override;
    void on_frame() override;
    void ActivateObject();

    // 0 closed .. 1 open, where the door stands now.
    float openness() const { return openness_; }
    bool moving() const { return openness_ != (isOpen ? 1.f : 0.f); }

private:
    void place();

    mf::Vec3 closed_at_{0.f};
    float openness_ = 0;
};

class UseSwitch : public mf::Component {
public:
    static constexpr const char* type_name = "UseSwitch";
    static void reflect(mf::TypeBuilder<UseSwitch>& t);

    std::vector<mf::Handle<mf::SceneObject>> targets;
    mf::AssetRef switchSound;
    float repeatDelay = 0.5f;  // a second use within this long does nothing

    void ActivateObject();
    int uses() const { return uses_; }

private:
    double last_use_ = -1e9;
    int uses_ = 0;
};

}  // namespace game
