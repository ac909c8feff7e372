#pragma once
// Toggle: an on/off switch. on_value_changed fires only on a real change,
// whether a tap or code flipped it.
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/event_entry.hpp"

namespace mf {

class Toggle : public Component {
public:
    static constexpr const char* type_name = "Toggle";
    static void reflect(TypeBuilder<Toggle>& t);

    bool interactable = true;
    // Authored listeners; entries without an argument receive the new state.
    std::vector<EventEntry> on_value_changed;

    bool is_on() const { return is_on_; }
    void set_is_on(bool on);
    // A tap: flips the state when interactable and live.
    void toggle();

    void add_listener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners_.clear(); }

private:
    bool is_on_ = false;
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace mf
