#pragma once
// Animator: the state controller. Its `controller` names a controller file
// (layers of states, transitions, bool parameters); curve paths are read
// relative to the Animator's own object, so it can sit on a child of the
// character it animates, and events go to that object.
//
// play() switches at once, so current_state() reports the new state in the
// same frame; playing the current state again keeps its time unless
// from_start. Exit-time and condition transitions are checked every frame
// after time advances. Disabling the component freezes the pose where it is.
// Unknown states, layers and parameters are ignored and logged once.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.hpp"
#include "engine/animation/controller.hpp"
#include "engine/animation/playback.hpp"
#include "engine/animation/pose.hpp"

namespace mf {

class Animator : public AnimatedComponent {
public:
    static constexpr const char* type_name = "Animator";
    static void reflect(TypeBuilder<Animator>& t);

    std::string controller;  // content path, e.g. "animations/zombie.controller.json"
    float speed = 1;         // scales every state's own speed

    void play(const std::string& state, int layer = 0, bool from_start = false);
    // "" when the controller did not load or the layer does not exist.
    std::string current_state(int layer = 0) const;
    // Of the current state; counts loops for looping states.
    float normalized_time(int layer = 0) const;
    bool has_state(const std::string& state, int layer = 0) const;
    int layer_count() const;

    void set_bool(const std::string& param, bool value);
    bool get_bool(const std::string& param) const;
    void set_layer_weight(int layer, float weight);
    float layer_weight(int layer) const;

    void on_enable() override;
    void animate(float dt) override;

private:
    struct Layer {
        std::vector<Playback> states;
        std::vector<CurveTargets> targets;
        int current = -1;
        float weight = 1;
    };

    // Reads the controller on first use and enters each layer's default state.
    bool load() const;
    Layer* layer_at(int layer, std::string_view op) const;
    void enter(int layer_index, int state, float fade_seconds, bool from_start) const;
    void run_transitions(int layer_index, float prev_normalized);
    bool conditions_hold(const ControllerTransition& t) const;

    mutable std::shared_ptr<const Controller> data_;
    mutable std::vector<Layer> layers_;
    PoseBlender blender_;  // kept between frames, so a pass allocates nothing
    mutable std::vector<bool> params_;
    mutable bool loaded_ = false;
};

}  // namespace mf
