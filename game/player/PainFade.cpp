/*
 * Flashes a colour over the view and fades it to nothing. FadeIn sets up the overlay and starts
 * the fade routine, which repaints a one-pixel texture each frame through paint and destroys the
 * object when done.
 */
#include "game/player/PainFade.hpp"

#include "engine/core/world.hpp"
#include "engine/render/overlay_image.hpp"

namespace game {

void PainFade::reflect(mf::TypeBuilder<PainFade>& t) {
    t.field("painFadeObj", &PainFade::painFadeObj);
}

float PainFade::faded_alpha(float start_alpha, float elapsed, float length) {
    const float a = mf::clamp01(start_alpha);
    if (length <= 0) return 0.f;
    // Linear: a start of 0.8 is 0.6 after 0.5 s of a 2 s fade.
    return a * (1.f - mf::clamp01(elapsed / length));
}

void PainFade::FadeIn(mf::Color color, mf::AssetRef /*fadeTexture*/, float fadeLength) {
    if (!painFadeObj) painFadeObj = object().handle();
    mf::SceneObject* obj = painFadeObj.get();
    if (!obj) return;
    obj->set_layer(mf::OverlayImage::overlay_layer);
    obj->transform().set_position({0.5f, 0.5f, 1000.f});
    color_ = color;
    start_alpha_ = mf::clamp01(color.a);
    // A hit for several points would otherwise paint the view opaque.
    if (!texture_) texture_ = mf::create_texture(1, 1);
    mf::OverlayImage* image = obj->get<mf::OverlayImage>();
    if (!image) image = obj->add_component<mf::OverlayImage>();
    image->color = mf::Color::white();
    image->set_texture(texture_);
    paint(start_alpha_);
    // An earlier fade still running would keep painting and destroy the object in the middle of
    // this one.
    mf::world().scheduler().stop(*this, "fade");
    mf::start(*this, "fade", fade(fadeLength));
}

void PainFade::paint(float alpha) {
    alpha_ = alpha;
    // The alpha goes into the texel, not the image colour, which FadeIn leaves white. texture_
    // must exist by now, and FadeIn creates it first.
    texture_->set_pixel(0, 0, color_.with_alpha(alpha));
    texture_->apply();
}

mf::Routine PainFade::fade(float fadeLength) {
    float elapsed = 0;
    while (elapsed < fadeLength) {
        co_await mf::next_frame();
        elapsed += mf::dt();
        paint(faded_alpha(start_alpha_, elapsed, fadeLength));
    }
    paint(0.f);
    if (mf::SceneObject* obj = painFadeObj.get()) mf::destroy(obj);
}

}  // namespace game
