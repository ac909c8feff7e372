/*
 * Spawns, moves and expires the particles of one emitter, all in world space. Enabling registers
 * the component with the world's ParticleSystems, whose advance calls simulate and then finished
 * to decide whether the object is destroyed. Manual bursts and automatic emission both go through
 * emit, which applies the cap and appends at the end. Reading and writing back particles rely on
 * that order, with the newest last.
 */
#include "engine/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/math/rng.hpp"
#include "engine/particles/particle_systems.hpp"

namespace mf {

namespace {

constexpr Vec3 kGravity{0.f, -9.81f, 0.f};
constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// Keeps a NaN or infinity in a tuning field from spreading into positions and velocities.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Picking z evenly and then an angle around it spreads directions evenly over the sphere, with no
// crowding at the poles. For z = 0.6 the circle's radius is 0.8. The max guards the root against a
// tiny negative from rounding.
Vec3 random_unit_vector(Rng& rng) {
    const float z = rng.range(-1.f, 1.f);
    const float phi = rng.range(0.f, kTwoPi);
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

}  // namespace

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("emission_rate", &ParticleSystem::emission_rate);
    t.field("auto_emit", &ParticleSystem::auto_emit);
    t.field("start_speed", &ParticleSystem::start_speed);
    t.field("start_speed_random", &ParticleSystem::start_speed_random);
    t.field("start_lifetime", &ParticleSystem::start_lifetime);
    t.field("start_size", &ParticleSystem::start_size);
    t.field("start_colour", &ParticleSystem::start_colour);
    t.field("gravity_modifier", &ParticleSystem::gravity_modifier);
    t.field("max_particles", &ParticleSystem::max_particles);
    t.field("shape", &ParticleSystem::shape);
    t.field("shape_radius", &ParticleSystem::shape_radius);
    t.field("cone_angle", &ParticleSystem::cone_angle);
    t.field("play_on_enable", &ParticleSystem::play_on_enable);
    t.field("destroy_when_finished", &ParticleSystem::destroy_when_finished);
    t.method("play", &ParticleSystem::play);
    t.method("stop", &ParticleSystem::stop);
    t.method("clear", &ParticleSystem::clear);
    t.method("emit", &ParticleSystem::emit);
}

int ParticleSystem::burst_count() const { return round_half_even_i(emission_rate); }

int ParticleSystem::room_left() const {
    // The cap may be lowered below the live count: 50 live with a cap of 10 gives -40, which
    // becomes 0. The cast to int keeps that subtraction signed.
    return std::max(0, max_particles - static_cast<int>(particles_.size()));
}

void ParticleSystem::emit(int n) {
    if (!live()) return;  // a deactivated system holds no particles
    n = std::min(n, room_left());
    if (n <= 0) return;
    const Transform& tf = object().transform();
    // The pose is read once, so a whole burst shares the same origin and rotation.
    const Vec3 origin = tf.position();
    const Quat rotation = tf.rotation();
    for (int i = 0; i < n; ++i) particles_.push_back(make_particle(origin, rotation));
    // Reached only when something was spawned, so emit(0) does not make the system eligible for
    // destruction.
    used_ = true;
}

Particle ParticleSystem::make_particle(Vec3 origin, Quat rotation) const {
    Rng& rng = engine_rng();
    const float radius = std::max(0.f, finite_or(shape_radius, 0.f));
    Vec3 offset{0.f};
    Vec3 direction = rotate(rotation, {0.f, 0.f, 1.f});
    switch (shape) {
        case ParticleShape::point: break;
        case ParticleShape::sphere:
            direction = random_unit_vector(rng);
            // The distance is drawn evenly along the radius, so particles are denser near the
            // centre. Each one flies straight out along its own offset.
            offset = direction * (radius * rng.value01());
            break;
        case ParticleShape::cone: {
            // The same radial share sets the spawn point on the base disc and
            // the tilt, so particles from the rim leave at the full angle.
            const float share = std::sqrt(rng.value01());
            const float phi = rng.range(0.f, kTwoPi);
            // The square root above spreads points evenly over the disc. A draw of 0.25 gives
            // share 0.5: with radius 1 and angle 25 the particle starts 0.5 from the axis and
            // tilts 12.5 degrees.
            const float tilt = glm::radians(clamp(finite_or(cone_angle, 0.f), 0.f, 90.f)) * share;
            const Vec3 radial{std::cos(phi), std::sin(phi), 0.f};
            offset = rotate(rotation, radial * (radius * share));
            direction = rotate(rotation, radial * std::sin(tilt) + Vec3{0.f, 0.f, std::cos(tilt)});
            break;
        }
    }

    // With speed 5, randomness 0.4 and a draw of 0.5 the loss is 0.2, so the particle starts at
    // speed 4. The draw happens even when the randomness is 0.
    const float speed_loss = clamp01(finite_or(start_speed_random, 0.f)) * rng.value01();
    Particle p;
    p.position = origin + offset;
    p.velocity = direction * (finite_or(start_speed, 0.f) * (1.f - speed_loss));
    p.colour = start_colour;
    p.size = start_size;
    // A lifetime of 0 means the particle is removed in the next simulation step.
    p.lifetime = finite_or(start_lifetime, 0.f);
    p.age = 0;
    return p;
}

std::size_t ParticleSystem::get_particles(std::span<Particle> buf) const {
    const std::size_t count = std::min(particles_.size(), buf.size());
    // Copies the tail of the list: with 10 live and room for 4, particles 6 to 9.
    std::copy(particles_.end() - static_cast<std::ptrdiff_t>(count), particles_.end(), buf.begin());
    return count;
}

std::size_t ParticleSystem::get_particles(std::vector<Particle>& out, std::size_t cap) const {
    out.resize(std::min(particles_.size(), cap));
    return get_particles(std::span<Particle>(out));
}

void ParticleSystem::set_particles(std::span<const Particle> buf, std::size_t n) {
    // Size, lifetime and age are left alone. Emitting or simulating between the read and this call
    // can shift which particles are newest, and the values would then land on others.
    n = std::min({n, buf.size(), particles_.size()});
    const std::size_t first = particles_.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        Particle& p = particles_[first + i];
        p.position = buf[i].position;
        p.velocity = buf[i].velocity;
        p.colour = buf[i].colour;
    }
}

void ParticleSystem::play() {
    // Calling play while already playing keeps the fraction owed, so repeated calls do not slow
    // emission.
    if (!playing_) emit_carry_ = 0;
    playing_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
    // Lets a system that was stopped before it emitted anything still count as finished.
    used_ = true;
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::simulate(float dt) {
    // Written as a negation so that a NaN step is rejected too.
    if (!(dt > 0)) return;  // paused: nothing moves, ages or spawns
    const Vec3 pull = kGravity * finite_or(gravity_modifier, 0.f) * dt;
    for (Particle& p : particles_) {
        // Velocity changes before position, so this step's gravity already affects the move.
        p.velocity += pull;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // Erasing keeps the survivors in emission order: newest stays last.
    std::erase_if(particles_, [](const Particle& p) { return !(p.age < p.lifetime); });

    if (!playing_ || !auto_emit) return;
    // Rate 10 at 0.016 s adds 0.16 per step; the seventh step reaches 1.12, emits one particle and
    // carries 0.12 on. Spawning after the move leaves new particles at age 0 until the next step.
    emit_carry_ += std::max(0.f, finite_or(emission_rate, 0.f)) * dt;
    const float whole = std::floor(emit_carry_);
    emit_carry_ -= whole;
    // Particles owed while the cap is full are dropped rather than saved up.
    emit(static_cast<int>(std::min(whole, static_cast<float>(max_particles))));
}

bool ParticleSystem::finished() const {
    // Without used_, a burst system would be destroyed before its first burst, as it starts out
    // empty.
    return destroy_when_finished && used_ && particles_.empty() && !(playing_ && auto_emit);
}

void ParticleSystem::on_enable() {
    particle_systems(object().world()).add(*this);
    if (play_on_enable) play();
}

void ParticleSystem::on_disable() {
    particles_.clear();
    playing_ = false;
    // Looks the subsystem up without creating it, so a world that has none is fine.
    if (auto* systems = object().world().subsystem<ParticleSystems>()) systems->remove(*this);
}

void ParticleSystem::on_destroy() {
    // Repeating the removal after on_disable does no harm, since remove only blanks entries that
    // still match.
    if (auto* systems = object().world().subsystem<ParticleSystems>()) systems->remove(*this);
}

}  // namespace mf
