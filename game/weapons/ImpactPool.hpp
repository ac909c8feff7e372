#pragma once
// ImpactPool: the one pool of reusable effect objects of a level (temporary
// sounds, grenades, casings, bullet marks). Every copy is made when the level
// starts and handed out in a ring, so a shot only moves and switches on
// objects that already exist. PlayAudioAtPos plays a clip once on a pooled
// sound object; TempAudioTimer switches that object off when the clip is done.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"

namespace mf {
class AudioSource;
class Collider;
}  // namespace mf

namespace game {

// One kind of pooled object; its place in the registry is its index.
struct MultiDimensionalPool {
    static constexpr const char* type_name = "MultiDimensionalPool";
    std::string name;  // what the pool command calls the kind
    mf::TemplateRef obj;
    int poolSize = 0;
    int nextActive = 0;
    bool ignorePlayerCollision = false;
    std::vector<mf::Handle<mf::SceneObject>> pooledObjs;
    static void reflect(mf::RecordBuilder<MultiDimensionalPool>& r);
};

class ImpactPool : public mf::Component {
public:
    static constexpr const char* type_name = "ImpactPool";
    static void reflect(mf::TypeBuilder<ImpactPool>& t);

    // The pool of the running level.
    static inline mf::Handle<ImpactPool> instance;

    mf::Handle<mf::Collider> FPSWalkerCapsule;
    mf::Handle<mf::SceneObject> myTransform;
    std::vector<MultiDimensionalPool> objRegistry;

    void on_create() override;
    void on_first_frame() override;
    void on_destroy() override;

    // The next copy of a kind, switched on at the pose; none (said once) for
    // a kind that does not exist or has no copies.
    mf::SceneObject* SpawnPooledObj(int objRegIndex, mf::Vec3 spawnPosition, mf::Quat spawnRotation);
    // Takes a copy back under the pool, switched off; none when the copy is
    // not one of that kind's.
    mf::SceneObject* RecyclePooledObj(int objRegIndex, mf::SceneObject* obj);

    // Makes the copies now if they are not made yet (before the first frame
    // when a caller asks early).
    void build();
    bool built() const { return built_; }
    int kind_count() const { return static_cast<int>(objRegistry.size()); }
    // Copies of the kind out in the world.
    int active_count(int objRegIndex) const;

private:
    mf::SceneObject* make_copy(int kind);
    void find_player_capsule();

    bool built_ = false;
};

// On every pooled copy: which kind it is, so it can go home when the object
// it was stuck to is destroyed.
class PooledObject : public mf::Component {
public:
    static constexpr const char* type_name = "PooledObject";
    static void reflect(mf::TypeBuilder<PooledObject>& t);

    int objRegIndex = -1;
    mf::Handle<ImpactPool> pool;

    void on_destroy_requested() override;
};

// Switches a pooled sound object off once its clip has played.
class TempAudioTimer : public mf::Component {
public:
    static constexpr const char* type_name = "TempAudioTimer";
    static void reflect(mf::TypeBuilder<TempAudioTimer>& t);

    double endTime = 0;  // unscaled time: a clip plays at its own pace (not saved with the scene)

    void on_enable() override;
    void on_frame() override;
};

struct PlayAudioAtPos {
    // Plays a clip once at a point on a sound object of pool kind 0; the object
    // (or none when there is no pool, no clip or no sound object) is returned.
    static mf::SceneObject* PlayClipAt(const mf::AssetRef& clip, mf::Vec3 position, float volume, float blend,
                                       float pitch, float minDistance, float maxDistance);
};

}  // namespace game
