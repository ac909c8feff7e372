#pragma once
// DamageZone: a volume that hurts whoever stands in it, at most once per
// `delay` seconds each: the player on `damageTime`, every NPC on its own
// clock (kept while any of its body parts is inside).
// InstantDeathCollider: a kill volume; the player dies through any armour,
// loose bodies are switched off.
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "game/player/zone_volume.hpp"

namespace game {

class CharacterDamage;
class FPSPlayer;

class DamageZone : public ZoneVolume {
public:
    static constexpr const char* type_name = "DamageZone";
    static void reflect(mf::TypeBuilder<DamageZone>& t);

    float damage = 10;
    float delay = 1;
    float damageTime = 0;  // the player's next allowed hit
    mf::Handle<FPSPlayer> FPSPlayerComponent;

    const char* zone_kind() const override { return "damage"; }

    // The NPCs being timed (tests and the console).
    std::size_t npcs_timed() const { return npcs_.size(); }

    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_stay(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;
    void on_disable() override;

private:
    struct NpcClock {
        mf::Handle<CharacterDamage> npc;
        double nextHit = 0;
        int contacts = 0;  // its colliders inside
    };
    NpcClock* clock_for(const CharacterDamage& npc);

    std::vector<NpcClock> npcs_;
};

class InstantDeathCollider : public ZoneVolume {
public:
    static constexpr const char* type_name = "InstantDeathCollider";
    static void reflect(mf::TypeBuilder<InstantDeathCollider>& t);

    const char* zone_kind() const override { return "instantDeath"; }

    void on_trigger_enter(mf::Collider& other) override;
    void on_trigger_exit(mf::Collider& other) override;
};

// The NPC whose damage a collider on layer 13 leads to: its own
// CharacterDamage, or through a body part's LocationDamage its NPC's.
CharacterDamage* npc_damage_of(const mf::Collider& other);

}  // namespace game
