/*
 * Builds a Controller from JSON, turning state and parameter names into indices and clip paths
 * into loaded clips as it reads. Order matters: parameters come before layers, and a layer's
 * states before its default and transitions, because the later parts look up the earlier ones.
 * Each reader returns an empty string or a problem text, and each level above adds its own index,
 * as in "layer 0: transition 1: field 'to': ...". The first problem ends the parse with nullptr.
 */
#include "engine/animation/controller.hpp"

#include <cmath>

#include "engine/core/error.hpp"

namespace mf {

namespace {

bool finite_number(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

std::string read_state(const nlohmann::json& j, const ClipLoader& load_clip, ControllerState& out) {
    if (!j.is_object()) return "is not an object";
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return "field 'name': expected a state name";
    out.name = j["name"].get<std::string>();
    if (!j.contains("clip") || !j["clip"].is_string()) return "field 'clip': expected a content path";
    std::string clip_error;
    // A clip that fails to load fails the whole controller, so states in a finished controller
    // hold a non-null clip as long as the loader keeps its contract. The loader's own message is
    // passed on inside this one.
    out.clip = load_clip(j["clip"].get<std::string>(), &clip_error);
    if (!out.clip) return "field 'clip': " + clip_error;
    // Absent fields keep the defaults from ControllerState, speed 1 and no loop. Only finiteness
    // is tested, so zero and negative speeds are accepted.
    if (j.contains("speed")) {
        if (!finite_number(j["speed"])) return "field 'speed': expected a number";
        out.speed = j["speed"].get<float>();
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return "field 'loop': expected true or false";
        out.loop = j["loop"].get<bool>();
    }
    return {};
}

std::string read_transition(const nlohmann::json& j, const ControllerLayer& layer, const Controller& ctl,
                            ControllerTransition& out) {
    if (!j.is_object()) return "is not an object";
    if (!j.contains("from") || !j["from"].is_string()) return "field 'from': expected a state name or \"*\"";
    const std::string from = j["from"].get<std::string>();
    // "*" leaves out.from at any_state, which is -1, the same value find_state returns for an
    // unknown name. The failure test must stay inside this branch, or a misspelt state would turn
    // into a wildcard.
    if (from != "*") {
        out.from = layer.find_state(from);
        if (out.from < 0) return "field 'from': no state '" + from + "' on this layer";
    }
    if (!j.contains("to") || !j["to"].is_string()) return "field 'to': expected a state name";
    out.to = layer.find_state(j["to"].get<std::string>());
    if (out.to < 0) return "field 'to': no state '" + j["to"].get<std::string>() + "' on this layer";
    // Left unset when absent, which differs from 0: an exit_time of 0 counts as present and
    // satisfies the check at the end even without conditions. Values above 1 are accepted too.
    if (j.contains("exit_time")) {
        if (!finite_number(j["exit_time"]) || j["exit_time"].get<float>() < 0)
            return "field 'exit_time': expected a normalized time >= 0";
        out.exit_time = j["exit_time"].get<float>();
    }
    if (j.contains("duration")) {
        if (!finite_number(j["duration"]) || j["duration"].get<float>() < 0)
            return "field 'duration': expected seconds >= 0";
        out.duration = j["duration"].get<float>();
    }
    if (j.contains("conditions")) {
        if (!j["conditions"].is_array()) return "field 'conditions': expected an array";
        for (std::size_t c = 0; c < j["conditions"].size(); ++c) {
            const auto& cj = j["conditions"][c];
            const std::string where = "field 'conditions': condition " + std::to_string(c);
            if (!cj.is_object() || !cj.contains("param") || !cj["param"].is_string())
                return where + ": expected {\"param\": name, \"value\": bool}";
            TransitionCondition cond;
            // Storing the index ties the condition to the order of ctl.parameters, which must not
            // change after this.
            cond.param = ctl.find_parameter(cj["param"].get<std::string>());
            if (cond.param < 0) return where + ": unknown parameter '" + cj["param"].get<std::string>() + "'";
            // Without "value" the condition tests for true, so {"param": "Attacking"} is enough to
            // wait for the parameter to be set.
            if (cj.contains("value")) {
                if (!cj["value"].is_boolean()) return where + ": 'value' is true or false";
                cond.value = cj["value"].get<bool>();
            }
            out.conditions.push_back(cond);
        }
    }
    // Without either it would fire every frame.
    if (!out.exit_time && out.conditions.empty()) return "needs an exit_time or conditions";
    return {};
}

std::string read_layer(const nlohmann::json& j, const Controller& ctl, const ClipLoader& load_clip,
                       ControllerLayer& out) {
    if (!j.is_object()) return "is not an object";
    if (j.contains("name")) {
        if (!j["name"].is_string()) return "field 'name': expected a string";
        out.name = j["name"].get<std::string>();
    }
    if (j.contains("weight")) {
        if (!finite_number(j["weight"])) return "field 'weight': expected a number";
        out.weight = j["weight"].get<float>();
    }
    // At least one state is required, which makes default_state's initial 0 a valid index when
    // "default" is left out.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return "field 'states': expected a non-empty array";
    for (std::size_t s = 0; s < j["states"].size(); ++s) {
        ControllerState st;
        if (std::string why = read_state(j["states"][s], load_clip, st); !why.empty())
            return "state " + std::to_string(s) + ": " + why;
        // Tested before the push so that a state does not match itself. find_state returns the
        // first match, so a second state of the same name could not be reached by name.
        if (out.find_state(st.name) >= 0) return "state " + std::to_string(s) + ": duplicate name '" + st.name + "'";
        out.states.push_back(std::move(st));
    }
    if (j.contains("default")) {
        if (!j["default"].is_string()) return "field 'default': expected a state name";
        out.default_state = out.find_state(j["default"].get<std::string>());
        if (out.default_state < 0) return "field 'default': no state '" + j["default"].get<std::string>() + "'";
    }
    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) return "field 'transitions': expected an array";
        for (std::size_t t = 0; t < j["transitions"].size(); ++t) {
            ControllerTransition tr;
            // `out` is the layer still being built; its states are complete by now, so a
            // transition may name any of them, whatever their order in the file.
            if (std::string why = read_transition(j["transitions"][t], out, ctl, tr); !why.empty())
                return "transition " + std::to_string(t) + ": " + why;
            out.transitions.push_back(std::move(tr));
        }
    }
    return {};
}

}  // namespace

// Names must match exactly, including case. The result is a position in `states`, and from, to and
// default_state keep such positions, so reordering or removing states afterwards would make them
// point at the wrong entry.
int ControllerLayer::find_state(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

int Controller::find_parameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const Controller> parse_controller(const nlohmann::json& doc, std::string_view source,
                                                   const ClipLoader& load_clip, std::string* error) {
    const std::string file(source);
    if (!doc.is_object()) {
        set_error(error, file + ": a controller file is a JSON object");
        return nullptr;
    }
    auto ctl = std::make_shared<Controller>();
    ctl->source = file;
    if (doc.contains("parameters")) {
        if (!doc["parameters"].is_object()) {
            set_error(error, file + ": field 'parameters': expected an object of name: bool");
            return nullptr;
        }
        // nlohmann::json keeps object keys sorted by default, so indices follow name order and not
        // file order: "Walk" written before "Attack" still gets index 1, with "Attack" at 0.
        for (const auto& [name, value] : doc["parameters"].items()) {
            if (!value.is_boolean()) {
                set_error(error, file + ": parameter '" + name + "': expected true or false");
                return nullptr;
            }
            ctl->parameters.push_back({name, value.get<bool>()});
        }
    }
    // Parameters are optional but layers are not, so a controller that parses has at least layer
    // 0.
    if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty()) {
        set_error(error, file + ": field 'layers': expected a non-empty array");
        return nullptr;
    }
    for (std::size_t l = 0; l < doc["layers"].size(); ++l) {
        ControllerLayer layer;
        // *ctl already holds the full parameter list here, which the conditions inside the layer
        // need for their lookups.
        if (std::string why = read_layer(doc["layers"][l], *ctl, load_clip, layer); !why.empty()) {
            set_error(error, file + ": layer " + std::to_string(l) + ": " + why);
            return nullptr;
        }
        ctl->layers.push_back(std::move(layer));
    }
    return ctl;
}

}  // namespace mf
