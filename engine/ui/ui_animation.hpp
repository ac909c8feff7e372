#pragma once
// UiAnimation: per-panel settings for the UI animation kit.
#include "engine/core/component.hpp"
#include "engine/core/types.hpp"

namespace mf {

// The screen edge a panel slides out through (and back in from).
enum class SlideDirection { bottom, top, left, right };

template <>
struct EnumNames<SlideDirection> {
    static constexpr std::pair<const char*, int> values[] = {{"bottom", 0}, {"top", 1}, {"left", 2}, {"right", 3}};
};

class UiAnimation : public Component {
public:
    static constexpr const char* type_name = "UiAnimation";
    static void reflect(TypeBuilder<UiAnimation>& t) { t.field("direction", &UiAnimation::direction); }

    SlideDirection direction = SlideDirection::bottom;
};

}  // namespace mf
