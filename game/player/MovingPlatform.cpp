// MovingPlatform and MovingElevator: their movement routine, the casings
// they send home, and which of them the player rides.
#include "game/player/MovingPlatform.hpp"

#include <utility>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/weapons/ImpactPool.hpp"
#include "game/weapons/ShellEjection.hpp"

namespace game {

namespace {

// Spent casings fly on this layer.
constexpr int kCasingLayer = 12;

}  // namespace

bool return_casing_to_pool(const mf::Collision& c) {
    mf::SceneObject* obj = c.object.get();
    if (!obj || obj->layer() != kCasingLayer) return false;
    // The casing's collider may sit on a child of the object its body is on.
    ShellEjection* shell = obj->get<ShellEjection>();
    if (!shell)
        if (mf::Rigidbody* rb = c.body.get()) {
            obj = &rb->object();
            shell = obj->get<ShellEjection>();
        }
    if (!shell) return false;
    ImpactPool* pool = ImpactPool::instance.get();
    return pool && pool->RecyclePooledObj(shell->RBPoolIndex, obj);
}

Mover* mover_ridden(const mf::SceneObject& player) {
    mf::SceneObject* parent = player.parent();
    return parent ? parent->get<Mover>() : nullptr;
}

// ---- Mover -------------------------------------------------------------------

void Mover::reflect(mf::TypeBuilder<Mover>& t) {
    t.field("speed", &Mover::speed)
        .field("direction", &Mover::direction)
        .field("myTransform", &Mover::myTransform)
        .routine("Move", &Mover::Move);
}

void Mover::on_first_frame() {
    const bool first = !started_;
    started_ = true;
    if (check_ends(first)) move_ = mf::start(*this, "Move", Move());
}

void Mover::on_enable() {
    // Switching the object off ends the routine; back on, it goes on from
    // where it is at the next frame.
    if (started_ && move_.done()) {
        resumed_ = true;
        on_first_frame();
    }
}

// Move is one loop over a local flag around an out-of-line step: clang 14 (the
// browser build's compiler) crashes splitting a shorter form that calls the
// virtual step directly.
[[gnu::noinline]] bool Mover::take_step() { return step(); }

mf::Routine Mover::Move() {
    Mover* self = this;
    self->myTransform = self->object().handle();
    bool wait = self->resumed_;
    self->resumed_ = false;
    while (true) {
        if (wait) co_await mf::next_frame();
        wait = true;
        if (!self->take_step()) co_return;
    }
}

double Mover::frame_distance() const {
    return mf::world().clock().dt * 60.0 * static_cast<double>(speed) * static_cast<double>(direction);
}

void Mover::on_collision_enter(const mf::Collision& c) { return_casing_to_pool(c); }

// ---- MovingPlatform ----------------------------------------------------------

void MovingPlatform::reflect(mf::TypeBuilder<MovingPlatform>& t) {
    t.base<Mover>().field("pointB", &MovingPlatform::pointB).field("pointA", &MovingPlatform::pointA);
}

bool MovingPlatform::check_ends(bool first) {
    const mf::SceneObject* a = pointA.get();
    const mf::SceneObject* b = pointB.get();
    if (!a || !b) {
        if (first) mf::log_game("{}: MovingPlatform needs pointA and pointB; it stays where it is", object().path());
        return false;
    }
    // Only z is compared with the ends: reversed ends turn it back every frame.
    if (first && !(a->transform().position().z < b->transform().position().z))
        mf::log_game("{}: MovingPlatform pointA z ({}) is not below pointB z ({}); it only trembles", object().path(),
                     a->transform().position().z, b->transform().position().z);
    return true;
}

bool MovingPlatform::step() {
    const mf::SceneObject* a = pointA.get();
    const mf::SceneObject* b = pointB.get();
    if (!a || !b) return false;
    mf::Transform& tf = object().transform();
    const mf::Vec3 p = tf.position();
    if (p.z < a->transform().position().z) direction = 1;
    else if (p.z > b->transform().position().z) direction = -1;
    const double d = frame_distance();
    tf.set_position({static_cast<float>(p.x - d), p.y, static_cast<float>(p.z + d)});
    return true;
}

// ---- MovingElevator ----------------------------------------------------------

void MovingElevator::reflect(mf::TypeBuilder<MovingElevator>& t) {
    t.base<Mover>().field("pointB", &MovingElevator::pointB).field("pointA", &MovingElevator::pointA);
}

bool MovingElevator::check_ends(bool first) {
    const mf::SceneObject* b = pointB.get();
    if (!b) {
        if (first) mf::log_game("{}: MovingElevator needs pointB; it stays where it is", object().path());
        return false;
    }
    if (first) {
        // The top of the run is where the car starts.
        pointA = object().transform().position();
        if (!(b->transform().position().y < pointA.y))
            mf::log_game("{}: MovingElevator pointB y ({}) is not below its start ({}); it only trembles",
                         object().path(), b->transform().position().y, pointA.y);
    }
    return true;
}

bool MovingElevator::step() {
    const mf::SceneObject* b = pointB.get();
    if (!b) return false;
    mf::Transform& tf = object().transform();
    const mf::Vec3 p = tf.position();
    if (p.y > pointA.y) direction = -1;
    else if (p.y < b->transform().position().y) direction = 1;
    tf.set_position({p.x, static_cast<float>(p.y + frame_distance()), p.z});
    return true;
}

}  // namespace game
