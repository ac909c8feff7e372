#pragma once
// The menu scene's stand-in until the real level select lands: one button
// that starts the first mission the way a level button does.
#include "engine/core/component.hpp"

namespace game {

class MenuPlaceholder : public mf::Component {
public:
    static constexpr const char* type_name = "MenuPlaceholder";
    static void reflect(mf::TypeBuilder<MenuPlaceholder>& t);

    // The menu is where the settings reach the cross-scene record.
    void on_first_frame() override;
    void PlayMission1();
};

}  // namespace game
