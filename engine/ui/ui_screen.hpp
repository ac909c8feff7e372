#pragma once
// UiScreen: the screen the UI canvases are laid out for - its size in pixels
// and the safe-area insets that keep widgets clear of a phone's notch and
// rounded corners. The renderer keeps the size true to what it draws; headless
// runs set it from the command line, so hit-testing sees the same layout.
#include <string>
#include <string_view>

#include "engine/core/subsystem.hpp"
#include "engine/math/math.hpp"

namespace mf {

// Screen pixels kept free at each edge.
struct SafeArea {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeArea&) const = default;
};

class UiScreen : public Subsystem {
public:
    static constexpr Vec2 default_size{1280.f, 720.f};

    // Sizes below one pixel or not finite are refused with a log line.
    void set_size(Vec2 px);
    Vec2 size() const { return size_; }
    // Negative or non-finite insets are refused with a log line; false then.
    bool set_safe_area(const SafeArea& inset);
    const SafeArea& safe_area() const { return safe_; }

private:
    Vec2 size_ = default_size;
    SafeArea safe_;
};

// The world's screen.
UiScreen& ui_screen(World& world);

// "N" (left and right, the sides a notch takes in landscape) or "L,T,R,B",
// in pixels. False with the reason in *error for anything else.
bool parse_safe_area(std::string_view text, SafeArea& out, std::string* error);

}  // namespace mf
