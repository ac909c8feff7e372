/*
 * Runs a state controller: each layer has one current state, and transitions driven by bool
 * parameters and playback time move it to another. Most calls go through load(), which fetches the
 * controller on first use and builds parameters, layers and playbacks in the same order as its
 * data, so one index serves both sides. State changes from play() and from transitions meet in
 * enter(). animate() steps the playbacks, runs the transitions, blends what is playing and sends
 * events last.
 */
#include "engine/animation/animator.hpp"

#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/object.hpp"

namespace mf {

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller).field("speed", &Animator::speed);
    // Name-bound callers get the common forms.
    t.method("play", static_cast<void (Animator::*)(const std::string&, int, bool)>(&Animator::play), expose_calls)
        .method("set_bool", &Animator::set_bool, expose_calls)
        .method("set_layer_weight", &Animator::set_layer_weight, expose_calls);
}

bool Animator::load() const {
    if (loaded_) return static_cast<bool>(data_);
    // Set before the attempt, so a failure is remembered too: later calls return false without
    // trying again, and a `controller` changed after this point is not loaded.
    loaded_ = true;
    std::string error;
    data_ = const_cast<Animator*>(this)->library().controller(controller, &error);
    if (!data_) {
        log_once("animator-load:" + object().path() + ":" + controller,
                 "[animation] " + object().path() + ": controller not loaded: " + error);
        return false;
    }
    for (const ControllerParameter& p : data_->parameters) params_.push_back(p.default_value);
    layers_.resize(data_->layers.size());
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const ControllerLayer& src = data_->layers[l];
        Layer& dst = layers_[l];
        dst.weight = src.weight;
        dst.targets.resize(src.states.size());
        for (const ControllerState& s : src.states) {
            Playback p(s.clip);
            p.wrap = s.loop ? WrapMode::Loop : WrapMode::HoldEnd;
            // The loop test in run_transitions() compares whole cycles, so normalized time has to
            // run on past 1 rather than wrap.
            p.keep_cycles = true;
            p.layer = static_cast<int>(l);
            dst.states.push_back(std::move(p));
        }
        // Passing true gets past the early return in enter(), so the default state starts whatever
        // `current` holds.
        enter(static_cast<int>(l), src.default_state, 0, true);
    }
    return true;
}

Animator::Layer* Animator::layer_at(int layer, std::string_view op) const {
    // Callers rely on this load: a non-null result means `data_` is set and `layer` is a valid
    // index into its layers.
    if (!load()) return nullptr;
    if (layer >= 0 && layer < static_cast<int>(layers_.size())) return &layers_[static_cast<std::size_t>(layer)];
    log_once("animator-layer:" + object().path() + ":" + std::to_string(layer),
             "[animation] " + object().path() + ": " + std::string(op) + ": no layer " + std::to_string(layer) +
                 " in " + controller);
    return nullptr;
}

// Both indexes must be valid, as neither is checked here. With a fade, the other playing states
// sink to 0 while the new one rises; without one they stop at once. `current` names the new state
// from the start of the fade.
void Animator::enter(int layer_index, int state, float fade_seconds, bool from_start) const {
    Layer& layer = layers_[static_cast<std::size_t>(layer_index)];
    if (state == layer.current && !from_start) return;
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (static_cast<int>(i) == state) continue;
        Playback& other = layer.states[i];
        if (fade_seconds > 0 && other.playing()) other.fade_to(0, fade_seconds, true);
        else other.stop();
    }
    Playback& next = layer.states[static_cast<std::size_t>(state)];
    // Read before stop() and start() can change it. A state re-entered while fading out at 0.3
    // rises from 0.3, not from 0.
    const float from_weight = next.playing() ? next.weight : 0.f;
    next.stop();  // a new or restarted state begins at its start
    next.start();
    if (fade_seconds > 0) {
        next.weight = from_weight;
        next.fade_to(1, fade_seconds, false);
    }
    layer.current = state;
}

void Animator::play(const std::string& state, int layer, bool from_start) {
    if (!layer_at(layer, "play")) return;
    const int index = data_->layers[static_cast<std::size_t>(layer)].find_state(state);
    if (index < 0) {
        log_once("animator-state:" + controller + ":" + std::to_string(layer) + ":" + state,
                 "[animation] " + object().path() + ": no state '" + state + "' on layer " + std::to_string(layer) +
                     " of " + controller);
        return;
    }
    enter(layer, index, 0, from_start);
}

std::string Animator::current_state(int layer) const {
    const Layer* l = layer_at(layer, "current_state");
    if (!l || l->current < 0) return {};
    return data_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l->current)].name;
}

float Animator::normalized_time(int layer) const {
    const Layer* l = layer_at(layer, "normalized_time");
    if (!l || l->current < 0) return 0;
    return l->states[static_cast<std::size_t>(l->current)].normalized_time();
}

bool Animator::has_state(const std::string& state, int layer) const {
    return layer_at(layer, "has_state") && data_->layers[static_cast<std::size_t>(layer)].find_state(state) >= 0;
}

int Animator::layer_count() const { return load() ? static_cast<int>(layers_.size()) : 0; }

void Animator::set_bool(const std::string& param, bool value) {
    if (!load()) return;
    const int i = data_->find_parameter(param);
    if (i < 0) {
        // The key is the same as in get_bool() and holds no object path, so a missing parameter is
        // logged once for the controller, not once per object or call.
        log_once("animator-param:" + controller + ":" + param,
                 "[animation] " + object().path() + ": no parameter '" + param + "' in " + controller);
        return;
    }
    params_[static_cast<std::size_t>(i)] = value;
}

bool Animator::get_bool(const std::string& param) const {
    if (!load()) return false;
    const int i = data_->find_parameter(param);
    if (i < 0) {
        log_once("animator-param:" + controller + ":" + param,
                 "[animation] " + object().path() + ": no parameter '" + param + "' in " + controller);
        return false;
    }
    return params_[static_cast<std::size_t>(i)];
}

void Animator::set_layer_weight(int layer, float weight) {
    // The weight of layer 0 is stored and can be read back, but animate() blends that layer at 1
    // regardless.
    if (Layer* l = layer_at(layer, "set_layer_weight")) l->weight = weight;
}

float Animator::layer_weight(int layer) const {
    const Layer* l = layer_at(layer, "layer_weight");
    return l ? l->weight : 0.f;
}

void Animator::on_enable() { track(); }

bool Animator::conditions_hold(const ControllerTransition& t) const {
    // A transition without conditions passes, leaving only its exit time, if it has one, to hold
    // it back.
    for (const TransitionCondition& c : t.conditions)
        if (params_[static_cast<std::size_t>(c.param)] != c.value) return false;
    return true;
}

void Animator::run_transitions(int layer_index, float prev_normalized) {
    Layer& layer = layers_[static_cast<std::size_t>(layer_index)];
    const ControllerLayer& src = data_->layers[static_cast<std::size_t>(layer_index)];
    if (layer.current < 0) return;
    const Playback& cur = layer.states[static_cast<std::size_t>(layer.current)];
    const bool loops = src.states[static_cast<std::size_t>(layer.current)].loop;
    const float now = cur.normalized_time();
    // The first match in the controller's order wins, and a layer makes at most one transition per
    // frame. An any-state transition is skipped when its target is already current, or it would
    // restart that state each frame; one that names its source may lead back to itself.
    for (const ControllerTransition& t : src.transitions) {
        if (t.from == ControllerTransition::any_state ? t.to == layer.current : t.from != layer.current) continue;
        if (!conditions_hold(t)) continue;
        if (t.exit_time) {
            // With e = 0.9 in a loop, going from 1.85 to 1.95 gives floor(1.05) = 1 against
            // floor(0.95) = 0, so the point was crossed. At 2.05 both sides give 1, so a condition
            // that turns true only then waits until 2.9. Without a loop, or with e at 1 or more,
            // the test stays true once the time is past e.
            const float e = *t.exit_time;
            // Inside a loop the exit point comes round every cycle.
            const bool reached = loops && e < 1 ? std::floor(now - e) > std::floor(prev_normalized - e) : now >= e;
            if (!reached) continue;
        }
        enter(layer_index, t.to, t.duration, true);
        return;
    }
}

void Animator::animate(float dt) {
    if (!load()) return;
    std::vector<std::string> events;
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        Layer& layer = layers_[l];
        const ControllerLayer& src = data_->layers[l];
        // Taken before the step, so that run_transitions() sees the span of time this frame
        // covered.
        const float prev = layer.current >= 0 ? layer.states[static_cast<std::size_t>(layer.current)].normalized_time() : 0.f;
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            // Rewritten each frame, so a change to the animator's `speed` reaches states already
            // playing. A state at 2 under an animator at 0.5 runs at 1.
            layer.states[s].speed = src.states[s].speed * speed;
            layer.states[s].step(dt, events);
        }
        // Runs after the step and before blending: a state entered here is in this frame's pose at
        // its starting time and is first stepped next frame.
        run_transitions(static_cast<int>(l), prev);
    }
    PoseBlender& blender = blender_;
    SceneObject& root = object();
    for (Layer& layer : layers_)
        for (std::size_t s = 0; s < layer.states.size(); ++s) {
            Playback& p = layer.states[s];
            // Tested only now, because a transition may have stopped or started states since the
            // step.
            if (p.playing()) blender.add(root, *p.clip(), layer.targets[s], p.sample_time(), p.weight, p.layer);
        }
    // The base layer always counts fully.
    blender.apply([this](int l) { return l == 0 ? 1.f : layers_[static_cast<std::size_t>(l)].weight; });
    for (Layer& layer : layers_)
        for (Playback& p : layer.states) p.end_frame();
    // Handlers may call play() or set_bool() on this animator or destroy its object, so nothing
    // here touches the component afterwards.
    send_events(events);
}

}  // namespace mf
