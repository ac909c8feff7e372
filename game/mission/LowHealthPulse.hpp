#pragma once
// LowHealthPulse: the low-health warning tint breathes while it is shown, so
// the warning reads as a warning and not as a colour filter.
#include "engine/core/component.hpp"

namespace game {

class LowHealthPulse : public mf::Component {
public:
    static constexpr const char* type_name = "LowHealthPulse";
    static void reflect(mf::TypeBuilder<LowHealthPulse>& t);

    float minAlpha = 0.08f;
    float maxAlpha = 0.35f;
    float period = 0.9f;  // seconds a breath takes

    void on_enable() override;
    void on_frame() override;

private:
    float phase_ = 0;
};

}  // namespace game
