#pragma once
// Health read-out: shows healthGui on the object's text widget whenever it
// changes.
#include <string>

#include "engine/core/component.hpp"

namespace mf {
class Text;
}

namespace game {

class HealthText : public mf::Component {
public:
    static constexpr const char* type_name = "HealthText";
    static void reflect(mf::TypeBuilder<HealthText>& t);

    float healthGui = 0;
    mf::Handle<mf::Text> text;  // the widget written; the object's own when empty

    void on_first_frame() override;
    void on_frame() override;

    // Writes the value now (rounded, never below 0).
    void refresh();

private:
    float shown_ = -1;
    bool drawn_ = false;
};

}  // namespace game
