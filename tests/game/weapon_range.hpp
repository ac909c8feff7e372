#pragma once
// A small firing range for weapon tests: the player from its template on the
// flat fixture, boards placed ahead of the eye that keep every hit they are
// handed, and the console's aim.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/console/console.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/shapes.hpp"
#include "engine/render/camera.hpp"
#include "engine/store/memory_store.hpp"
#include "game/profile/PlayerPref.hpp"
#include "game/weapons/HitReceiver.hpp"
#include "game/weapons/PlayerWeapons.hpp"
#include "game/weapons/WeaponBehavior.hpp"
#include "game/weapons/WeaponEffects.hpp"
#include "game/weapons/weapon_commands.hpp"
#include "player_rig.hpp"

namespace test {

// A range target that keeps every hit it is handed.
class RangeTarget : public mf::Component, public game::HitReceiver {
public:
    static constexpr const char* type_name = "TestRangeTarget";
    static void reflect(mf::TypeBuilder<RangeTarget>&) {}
    bool accepts_hits() const override { return awake; }
    bool ApplyDamage(const game::ShotHit& hit) override {
        hits.push_back(hit);
        return true;
    }
    std::vector<game::ShotHit> hits;
    bool awake = true;
};

class Range {
public:
    // `primary` is the shop index carried in the hands (1 the M4, 3 the Shotgun).
    explicit Range(int primary, int grenades = 0) : rig_(PlayerRig::Options{"fixture_flat", false, true}) {
        game::PlayerPref::primarygun = primary;
        game::PlayerPref::TotalGrenade = grenades;
        mf::register_type<RangeTarget>();
        game::register_weapon_commands(console_);
    }
    // Settles the player and waits out the switch that draws the first weapon.
    void start() {
        rig_.settle();
        rig_.step(1.0);
    }

    PlayerRig& rig() { return rig_; }
    mf::MemoryStore& store() { return rig_.store(); }
    game::PlayerWeapons& inventory() { return *rig_.world().find_first<game::PlayerWeapons>(); }
    game::WeaponBehavior& in_hand() { return *inventory().CurrentWeaponBehaviorComponent.get(); }
    game::WeaponEffects& effects() { return *rig_.world().find_first<game::WeaponEffects>(); }

    // A 2 x 2 m board `ahead` metres in front of the eye.
    RangeTarget& board(float ahead, int layer, std::string tag = {}, bool trigger = false) {
        mf::SceneObject& o = rig_.world().create_object("Board");
        o.transform().set_position(eye() + mf::Vec3{0.f, 0.f, ahead});
        o.set_layer(layer);
        if (!tag.empty()) o.set_tag(std::move(tag));
        auto* box = o.add_component<mf::BoxCollider>();
        box->size = {2.f, 2.f, 0.2f};
        box->is_trigger = trigger;
        return *o.add_component<RangeTarget>();
    }
    mf::Vec3 eye() { return mf::main_camera(rig_.world())->object().transform().position(); }
    void aim(mf::Vec3 p) {
        std::ostringstream out, err;
        ASSERT_TRUE(console_.execute("aim " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                                         std::to_string(p.z),
                                     out, err))
            << err.str();
    }

private:
    PlayerRig rig_;
    mf::Console console_{rig_.world()};
};

}  // namespace test
