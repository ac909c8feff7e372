#pragma once
// snowman: hides in a snow mound ("hidden") and rises ("idle") when it is
// seen within `seeDistance`; it sinks again once out of view and farther. It
// keeps turning to face its target. A vehicle's "colSuspension" collider
// running into it while it stands bursts it into `exploderObj`.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "game/enemies/SpecialActor.hpp"

namespace mf {
class Animator;
class Collider;
class MeshRenderer;
}  // namespace mf

namespace game {

class snowman : public mf::Component, public SpecialActor {
public:
    static constexpr const char* type_name = "snowman";
    static void reflect(mf::TypeBuilder<snowman>& t);

    mf::Handle<mf::SceneObject> targetObj;
    float seeDistance = 60;
    mf::TemplateRef exploderObj;

    mf::Handle<mf::Animator> anim;
    std::string behaviour = "hidden";
    float n = 0;
    bool isVisible = false;

    void on_first_frame() override;
    void on_frame() override;
    void on_trigger_enter(mf::Collider& other) override;

    void faceTarget();
    void explode(mf::Vec3 colPos);

    const char* special_kind() const override { return "snowman"; }
    std::string special_behavior() const override { return behaviour; }
    std::optional<float> special_distance() const override;
    bool special_dead() const override { return exploded_; }

private:
    bool seen() const;
    std::vector<mf::Handle<mf::MeshRenderer>> renderers_;
    bool exploded_ = false;
};

}  // namespace game
