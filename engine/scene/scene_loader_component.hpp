#pragma once
// Requests a scene load on the object's first frame; the splash scene uses it
// to move on to the menu once everything in it has been built.
#include "engine/core/component.hpp"

namespace mf {

class LoadSceneOnStart : public Component {
public:
    static constexpr const char* type_name = "LoadSceneOnStart";
    static void reflect(TypeBuilder<LoadSceneOnStart>& t);

    int scene = 1;  // the menu: what the splash leads to

    void on_first_frame() override;
};

}  // namespace mf
