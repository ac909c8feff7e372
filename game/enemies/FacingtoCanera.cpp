// FacingtoCanera: the health bar's length, number and facing.
#include "game/enemies/FacingtoCanera.hpp"

#include "engine/core/reflect.hpp"
#include "engine/core/world.hpp"
#include "engine/math/format.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"

namespace game {

// Keeps the share hitpoint / TotalPoint and shows it as the bar's local z scale. powerbarset only
// stores the new value, the share and the text; on_frame applies the share to the transform and
// turns bar and text to the main camera.
void FacingtoCanera::reflect(mf::TypeBuilder<FacingtoCanera>& t) {
    t.field("power", &FacingtoCanera::power)
        .field("TotalPoint", &FacingtoCanera::TotalPoint)
        .field("hitpoint", &FacingtoCanera::hitpoint)
        .field("TextPower", &FacingtoCanera::TextPower);
    t.method("powerbarset", &FacingtoCanera::powerbarset, mf::expose_message);
}

// 150 of 200 gives 0.75.
void FacingtoCanera::update_power() { power = TotalPoint > 0 ? hitpoint / TotalPoint : 0.f; }

void FacingtoCanera::on_first_frame() { update_power(); }

void FacingtoCanera::on_frame() {
    object().transform().set_local_scale({1.f, 1.f, power});
    const mf::Camera* cam = mf::main_camera(mf::world());
    if (!cam) return;
    const mf::Transform& c = cam->object().transform();
    // The bar's length is its z axis, so z is laid along the camera's left and the up axis points
    // back at the viewer.
    object().transform().set_rotation(mf::quat_look_rotation(-c.right(), -c.forward()));
    if (mf::TextMesh* text = TextPower.get()) text->object().transform().set_rotation(mf::quat_look_rotation(c.forward(), c.up()));
}

void FacingtoCanera::powerbarset(float f_hitpoint) {
    hitpoint = f_hitpoint;
    update_power();
    if (mf::TextMesh* text = TextPower.get())
        text->text = hitpoint <= 0 ? std::string() : mf::fmt_float(hitpoint) + "/" + mf::fmt_float(TotalPoint);
}

}  // namespace game
