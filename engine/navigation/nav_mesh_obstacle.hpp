#pragma once
// NavMeshObstacle: a box that carves the navmesh while it is live, so agents
// path around it. It follows its transform (position, yaw and scale): a move
// carves again at the next advance.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace mf {

class NavMeshObstacle : public Component {
public:
    static constexpr const char* type_name = "NavMeshObstacle";
    static void reflect(TypeBuilder<NavMeshObstacle>& t);

    Vec3 size{1.f, 1.f, 1.f};
    Vec3 center{0.f};
    bool carve = true;

    bool carving() const { return obstacle_ref_ != 0; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class Navigation;
    struct Box {
        Vec3 center{0.f}, half{0.f};
        float yaw = 0;
    };
    Box world_box() const;
    std::uint32_t obstacle_ref_ = 0;
    Box carved_{};
};

}  // namespace mf
