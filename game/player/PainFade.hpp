#pragma once
// PainFade: the red flash at the edges of the view when the player is hurt.
// Lives on a fresh instance of the pain flash template; FadeIn paints an edge
// vignette whose strength is the colour's alpha, fades it out, then destroys
// the instance. The centre of the view always stays clear.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/types.hpp"
#include "engine/math/math.hpp"
#include "engine/render/overlay_image.hpp"
#include "engine/render/texture.hpp"

namespace game {

class PainFade : public mf::Component {
public:
    static constexpr const char* type_name = "PainFade";
    static void reflect(mf::TypeBuilder<PainFade>& t);

    mf::Handle<mf::SceneObject> painFadeObj;  // the fade object; its own object when unset

    // The colour's alpha is clamped to [0, 1] and fades linearly to 0 over
    // fadeLength seconds of game time. fadeTexture names the flash image in
    // content; the flash itself is drawn from a one-pixel runtime texture.
    void FadeIn(mf::Color color, mf::AssetRef fadeTexture, float fadeLength);

    // The alpha after `elapsed` of `length` seconds, from a start alpha.
    static float faded_alpha(float start_alpha, float elapsed, float length);
    // Flash strength for a hit: a scratch shows faintly, about 27 points and
    // more give the full vignette.
    static float strength_for_damage(float damage);
    // Vignette coverage at a point of the view, (0,0)..(1,1): 0 in the
    // middle, rising towards the edges and corners.
    static float edge_weight(float u, float v);
    static constexpr int vignette_size = 64;
    // The alpha currently painted (for tests and tools).
    float current_alpha() const { return alpha_; }
    const mf::TexturePtr& texture() const { return texture_; }

private:
    mf::Routine fade(float fadeLength);
    void paint(float alpha);

    mf::Color color_ = mf::Color::red();
    float start_alpha_ = 0;
    float alpha_ = 0;
    mf::TexturePtr texture_;
    mf::Handle<mf::OverlayImage> image_;
};

}  // namespace game
