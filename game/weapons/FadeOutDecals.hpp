#pragma once
// FadeOutDecals: the decal quad of a bullet mark. It keeps the mark for its
// duration, fades it out over about a second and, at twice the duration,
// sends its holder back to the effect pool.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace mf {
class MeshRenderer;
}

namespace game {

class FadeOutDecals : public mf::Component {
public:
    static constexpr const char* type_name = "FadeOutDecals";
    static void reflect(mf::TypeBuilder<FadeOutDecals>& t);

    float startTime = 0;  // when fading begins
    int markDuration = 10;
    mf::Handle<mf::MeshRenderer> RendererComponent;
    mf::Color tempColor = mf::Color::white();
    mf::Handle<mf::SceneObject> parentObj;
    mf::Handle<mf::SceneObject> parentObjTransform;
    mf::Handle<mf::SceneObject> myTransform;

    void on_create() override;
    void on_frame() override;

    // Restarts the mark's clock, fully opaque.
    void InitializeDecal();

private:
    void set_alpha(float a);
};

}  // namespace game
