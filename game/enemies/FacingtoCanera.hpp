#pragma once
// FacingtoCanera: an NPC's health bar ("powerbar"/"redbar" over its head).
// The bar's length is the share of hit points left; it and its number face
// the camera every frame.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace mf {
class TextMesh;
}

namespace game {

class FacingtoCanera : public mf::Component {
public:
    static constexpr const char* type_name = "FacingtoCanera";
    static void reflect(mf::TypeBuilder<FacingtoCanera>& t);

    float power = 1.0f;  // share of hit points left, 0..1
    float TotalPoint = 200;
    float hitpoint = 200;
    mf::Handle<mf::TextMesh> TextPower;

    void on_first_frame() override;
    void on_frame() override;
    void powerbarset(float f_hitpoint);

private:
    // An NPC authored with no hit points shows an empty bar, not a NaN one.
    void update_power();
};

}  // namespace game
