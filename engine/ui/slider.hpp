#pragma once
// Slider: a value in [min_value, max_value]. on_value_changed fires only when
// the stored value really changes, whether a finger or code moved it.
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/event_entry.hpp"

namespace mf {

class Image;

class Slider : public Component {
public:
    static constexpr const char* type_name = "Slider";
    static void reflect(TypeBuilder<Slider>& t);

    bool interactable = true;
    float min_value = 0.f;
    float max_value = 1.f;
    bool whole_numbers = false;
    // Authored listeners; entries without an argument receive the new value.
    std::vector<EventEntry> on_value_changed;
    // A Filled image that shows the value: its fill amount follows normalized_value().
    Handle<Image> fill;

    float value() const { return value_; }
    // Clamps into the range (rounding half to even with whole numbers).
    void set_value(float v);
    // Where the value sits in the range, in [0,1].
    float normalized_value() const;
    // Finger drags: position along the track in [0,1]. Input runs on real
    // time, so this works while the game is paused.
    void drag_to(float normalized);

    void add_listener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
    void remove_all_listeners() { listeners_.clear(); }

    void on_create() override;

private:
    float fit(float v) const;
    void show_fill();

    float value_ = 0.f;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace mf
