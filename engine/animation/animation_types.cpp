/*
 * Adds both animated component types, Animation and Animator, to the type registry.
 */
#include "engine/animation/animation_types.hpp"

#include "engine/animation/animation.hpp"
#include "engine/animation/animator.hpp"

namespace mf {

void register_animation_types() {
    register_type<Animation>();
    register_type<Animator>();
}

}  // namespace mf
