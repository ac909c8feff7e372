// The sled's one straight run.
#include "game/enemies/Sled.hpp"

#include "engine/core/world.hpp"

namespace game {

void Sled::reflect(mf::TypeBuilder<Sled>& t) {
    t.field("Goal", &Sled::Goal).field("speed", &Sled::speed).field("going", &Sled::going);
    t.method("Go", &Sled::Go, mf::expose_calls);
}

void Sled::Go() { going = true; }

void Sled::on_frame() {
    const mf::SceneObject* goal = Goal.get();
    if (!going || !goal) return;
    mf::Transform& me = object().transform();
    mf::Vec3 to = goal->transform().position() - me.position();
    // Leaves the height out, so the sled keeps its own y and a goal placed higher or lower still
    // counts as reached.
    to.y = 0;
    const float left = mf::length(to);
    const float step = speed * mf::dt();
    // At speed 6 and a 0.1 s frame the step is 0.6, so 0.5 m left lands exactly without
    // overshooting. This also catches left == 0, which would divide by zero below.
    if (left <= step) {
        me.set_position(me.position() + to);
        going = false;
        return;
    }
    me.set_position(me.position() + to * (step / left));
}

}  // namespace game
