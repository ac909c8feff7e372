/*
 * Draws a vignette in the flash colour into a small texture once, then fades it by changing only
 * the tint of the image that shows it. FadeIn resolves the target object, fills the texture,
 * attaches the image and starts the fade routine. That routine works out the alpha from the
 * elapsed time on each frame and hands it to paint, then destroys the object at the end. A second
 * FadeIn reuses the texture and replaces the running fade.
 */
#include "game/player/PainFade.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/render/overlay_image.hpp"

namespace game {

void PainFade::reflect(mf::TypeBuilder<PainFade>& t) {
    t.field("painFadeObj", &PainFade::painFadeObj);
}

float PainFade::strength_for_damage(float damage) {
    // NaN, infinite, zero and negative damage give no flash; 10 points give 0.2 + 0.3 = 0.5.
    if (!std::isfinite(damage) || damage <= 0) return 0.f;
    return mf::clamp01(0.2f + damage * 0.03f);
}

float PainFade::edge_weight(float u, float v) {
    const float x = u * 2.f - 1.f, y = v * 2.f - 1.f;
    const float r = std::sqrt(x * x + y * y);  // 1 at the middle of an edge, 1.41 in a corner
    // Up to radius 0.45 the weight is 0 and from 1.3 it is 1. The middle of an edge has t = 0.55 /
    // 0.85, about 0.65, which the smoothstep turns into about 0.71.
    const float t = mf::clamp01((r - 0.45f) / (1.3f - 0.45f));
    return t * t * (3.f - 2.f * t);
}

float PainFade::faded_alpha(float start_alpha, float elapsed, float length) {
    const float a = mf::clamp01(start_alpha);
    if (length <= 0) return 0.f;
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
    // The vignette is painted once in the flash colour; the fade only changes
    // the image's tint.
    if (!texture_) texture_ = mf::create_texture(vignette_size, vignette_size);
    const float n = static_cast<float>(vignette_size - 1);
    for (int y = 0; y < vignette_size; ++y)
        for (int x = 0; x < vignette_size; ++x)
            texture_->set_pixel(x, y, color_.with_alpha(edge_weight(static_cast<float>(x) / n, static_cast<float>(y) / n)));
    texture_->apply();
    mf::OverlayImage* image = obj->get<mf::OverlayImage>();
    if (!image) image = obj->add_component<mf::OverlayImage>();
    image_ = mf::Handle<mf::OverlayImage>(image);
    image->set_texture(texture_);
    paint(start_alpha_);
    // An older fade must stop first, or it would keep painting its own alpha and destroy the
    // object in the middle of the new flash.
    mf::world().scheduler().stop(*this, "fade");
    mf::start(*this, "fade", fade(fadeLength));
}

void PainFade::paint(float alpha) {
    alpha_ = alpha;
    if (mf::OverlayImage* image = image_.get()) image->color = mf::Color::white().with_alpha(alpha);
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
