#pragma once
// Screen fade on the level-load fade template: paints a one-pixel texture,
// covers the view with it and either fades in (the object goes away after the
// fade) or fades out and reloads the scene.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/render/texture.hpp"

namespace game {

class LevelLoadFade : public mf::Component {
public:
    static constexpr const char* type_name = "LevelLoadFade";
    static void reflect(mf::TypeBuilder<LevelLoadFade>& t);

    mf::Handle<mf::SceneObject> LevelLoadFadeobj;

    void on_create() override;

    void FadeAndLoadLevel(mf::Color color, float fadeLength, bool fadeIn);
    mf::Routine DoFadeIn(float fadeLength);
    mf::Routine DoFadeOut(float fadeLength);

    const mf::TexturePtr& texture() const { return texture_; }

private:
    void set_alpha(float a);

    mf::TexturePtr texture_;  // held here so it outlives a scene load
};

}  // namespace game
