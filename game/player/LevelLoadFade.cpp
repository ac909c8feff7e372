/*
 * Covers the view with a tinted overlay and animates its alpha. FadeAndLoadLevel prepares the
 * overlay and starts one of two routines: DoFadeIn thins the cover and destroys the object, while
 * DoFadeOut thickens it, reloads the active scene, waits and then destroys the object. Both
 * routines reach the image through set_alpha.
 */
#include "game/player/LevelLoadFade.hpp"

#include <string>

#include "engine/core/world.hpp"
#include "engine/render/overlay_image.hpp"

namespace game {

void LevelLoadFade::reflect(mf::TypeBuilder<LevelLoadFade>& t) {
    t.field("LevelLoadFadeobj", &LevelLoadFade::LevelLoadFadeobj)
        .routine("DoFadeIn", &LevelLoadFade::DoFadeIn)
        .routine("DoFadeOut", &LevelLoadFade::DoFadeOut);
}

void LevelLoadFade::on_create() {
    // An empty handle means this component's own object, which is then the one covered with the
    // image and destroyed at the end.
    if (!LevelLoadFadeobj) LevelLoadFadeobj = object().handle();
}

void LevelLoadFade::FadeAndLoadLevel(mf::Color color, float fadeLength, bool fadeIn) {
    if (!LevelLoadFadeobj) LevelLoadFadeobj = object().handle();
    mf::SceneObject* obj = LevelLoadFadeobj.get();
    if (!obj) return;
    texture_ = mf::create_texture(1, 1);
    texture_->set_pixel(0, 0, color);
    texture_->apply();
    obj->set_layer(mf::OverlayImage::overlay_layer);
    mf::OverlayImage* image = obj->get<mf::OverlayImage>();
    if (!image) image = obj->add_component<mf::OverlayImage>();
    image->set_texture(texture_);
    // The tint lives in the texture; the image stays white and its alpha alone moves, starting at
    // 1 for a fade-in and 0 for a fade-out.
    image->color = mf::Color::white().with_alpha(fadeIn ? 1.f : 0.f);
    obj->transform().set_position({0.5f, 0.5f, 1000.f});
    if (fadeIn) mf::start(*this, "DoFadeIn", DoFadeIn(fadeLength));
    else mf::start(*this, "DoFadeOut", DoFadeOut(fadeLength));
}

void LevelLoadFade::set_alpha(float a) {
    mf::SceneObject* obj = LevelLoadFadeobj.get();
    if (mf::OverlayImage* image = obj ? obj->get<mf::OverlayImage>() : nullptr)
        image->color = mf::Color::white().with_alpha(mf::clamp01(a));
}

mf::Routine LevelLoadFade::DoFadeIn(float fadeLength) {
    if (mf::SceneObject* obj = LevelLoadFadeobj.get(); obj && obj->is_root()) obj->set_keep_across_loads(true);
    // The cover thins out over the fade so the level appears gradually.
    float elapsed = 0;
    while (elapsed < fadeLength) {
        co_await mf::next_frame();
        elapsed += mf::dt();
        // 0.5 s into a 2 s fade the alpha is 0.75. The last frame can overshoot the length, and
        // set_alpha clamps the negative result to 0.
        set_alpha(fadeLength > 0 ? 1.f - elapsed / fadeLength : 0.f);
    }
    mf::destroy(LevelLoadFadeobj.get());
}

mf::Routine LevelLoadFade::DoFadeOut(float fadeLength) {
    float elapsed = 0;
    while (elapsed < fadeLength) {
        co_await mf::next_frame();
        elapsed += mf::dt();
        set_alpha(fadeLength > 0 ? elapsed / fadeLength : 1.f);
    }
    mf::world().load_scene(std::string(mf::world().active_scene_name()));
    co_await mf::wait(1.0);
    mf::destroy(LevelLoadFadeobj.get());
}

}  // namespace game
