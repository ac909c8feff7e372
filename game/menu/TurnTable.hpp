#pragma once
// Turns its object slowly about the vertical axis (the shop's weapon on show),
// on real time so it keeps turning whatever the time scale.
#include "engine/core/component.hpp"

namespace game {

class TurnTable : public mf::Component {
public:
    static constexpr const char* type_name = "TurnTable";
    static void reflect(mf::TypeBuilder<TurnTable>& t);

    float degrees_per_second = 25;

    void on_frame() override;
};

}  // namespace game
