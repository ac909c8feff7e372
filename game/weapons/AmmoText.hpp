#pragma once
// AmmoText: the ammunition read-out on the weapon root. For now it only holds
// the counts; drawing them comes with the weapon HUD.
#include "engine/core/component.hpp"

namespace game {

class AmmoText : public mf::Component {
public:
    static constexpr const char* type_name = "AmmoText";
    static void reflect(mf::TypeBuilder<AmmoText>& t);

    int bulletsLeft = 0;
    int ammo = 0;
    bool showMags = true;  // magazines are shown only for weapons that reload
};

}  // namespace game
