#pragma once
// Animator controllers: layers of states (each plays one clip) with
// transitions between them, and bool parameters the transitions test.
//
// {"parameters": {"Attacking": false},
//  "layers": [{"name": "Base", "weight": 1, "default": "Idle",
//              "states": [{"name": "Idle", "clip": "animations/idle.json", "speed": 1, "loop": true}],
//              "transitions": [{"from": "Attack", "to": "Idle", "exit_time": 1},
//                              {"from": "*", "to": "Attack", "duration": 0.1,
//                               "conditions": [{"param": "Attacking", "value": true}]}]}]}
//
// "from": "*" leaves any state but the target. A transition fires when every
// condition holds and, if it has an exit_time, once the state's normalized
// time has reached it (each cycle for looping states with exit_time < 1).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/clip.hpp"

namespace mf {

struct ControllerState {
    std::string name;
    std::shared_ptr<const Clip> clip;
    float speed = 1;
    bool loop = false;
};

struct TransitionCondition {
    int param = 0;  // index into Controller::parameters
    bool value = true;
};

struct ControllerTransition {
    static constexpr int any_state = -1;
    int from = any_state;
    int to = 0;
    std::optional<float> exit_time;  // normalized
    float duration = 0;              // cross-fade seconds
    std::vector<TransitionCondition> conditions;
};

struct ControllerLayer {
    std::string name;
    float weight = 1;
    int default_state = 0;
    std::vector<ControllerState> states;
    std::vector<ControllerTransition> transitions;

    int find_state(std::string_view state) const;
};

struct ControllerParameter {
    std::string name;
    bool default_value = false;
};

struct Controller {
    std::string source;
    std::vector<ControllerParameter> parameters;
    std::vector<ControllerLayer> layers;

    int find_parameter(std::string_view name) const;
};

// Loads the clip at a content path; nullptr with `error` set on failure.
using ClipLoader = std::function<std::shared_ptr<const Clip>(std::string_view path, std::string* error)>;

// Checks and converts one controller document; `error` names the file, the
// layer, the state or transition index and the field.
std::shared_ptr<const Controller> parse_controller(const nlohmann::json& doc, std::string_view source,
                                                   const ClipLoader& load_clip, std::string* error);

}  // namespace mf
