#pragma once
// ParticleSystem: emits particles at its object's current pose and simulates
// them in world space, so moving the emitter leaves live particles behind.
// Effects (impacts, blood, explosions) keep auto_emit off and burst with
// emit(burst_count()); smoke and sparks loop with auto_emit on.
//
// Particles are kept oldest first, newest last. Headless runs simulate them on
// the CPU only; the ParticleSystems subsystem steps them on scaled time, so
// they freeze while the game is paused.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/particles/particle.hpp"

namespace mf {

enum class ParticleShape { point, sphere, cone };

template <>
struct EnumNames<ParticleShape> {
    static constexpr std::pair<const char*, int> values[] = {{"Point", 0}, {"Sphere", 1}, {"Cone", 2}};
};

class ParticleSystem : public Component {
public:
    static constexpr const char* type_name = "ParticleSystem";
    static void reflect(TypeBuilder<ParticleSystem>& t);

    static constexpr std::size_t default_read_cap = 256;

    // Particles per second while auto-emitting; game code also reads it as
    // the size of one burst (see burst_count).
    float emission_rate = 10;
    bool auto_emit = true;
    float start_speed = 5;
    float start_speed_random = 0;  // fraction of start_speed a particle may lose, 0..1
    float start_lifetime = 5;
    float start_size = 1;
    Color start_colour = Color::white();
    float gravity_modifier = 0;
    int max_particles = 1000;
    ParticleShape shape = ParticleShape::cone;
    float shape_radius = 1;
    float cone_angle = 25;  // degrees off the forward axis
    bool play_on_enable = true;
    // Destroys the object once the system is done: stopped (or never
    // auto-emitting) after having been used, with no particles left.
    bool destroy_when_finished = false;

    // emission_rate rounded half to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
    int burst_count() const;

    // Emits up to n particles at the current world pose, never beyond
    // max_particles. Works whether playing or not; ignored while not live.
    void emit(int n);

    // Copies min(live, cap) particles: the newest ones, oldest first, so the
    // newest of all is always at the highest index.
    std::size_t get_particles(std::span<Particle> buf) const;
    std::size_t get_particles(std::vector<Particle>& out, std::size_t cap = default_read_cap) const;
    // Writes positions, velocities and colours back, aligned as get_particles
    // read them: buf[n - 1] goes to the newest particle. n is clamped to the
    // buffer and the live count.
    void set_particles(std::span<const Particle> buf, std::size_t n);
    std::size_t particle_count() const { return particles_.size(); }

    void play();
    // Stops automatic emission; live particles play out.
    void stop();
    void clear();
    bool is_playing() const { return playing_; }

    // One simulation step of dt seconds (the subsystem passes the scaled dt).
    void simulate(float dt);
    // True when destroy_when_finished applies right now.
    bool finished() const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    Particle make_particle(Vec3 origin, Quat rotation) const;
    int room_left() const;

    std::vector<Particle> particles_;
    float emit_carry_ = 0;  // fractional particles owed by auto emission
    bool playing_ = false;
    bool used_ = false;  // emitted or stopped at least once; gates destroy_when_finished
};

}  // namespace mf
