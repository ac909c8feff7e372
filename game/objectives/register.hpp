#pragma once
// Component types of the mission objectives.
namespace game {
void register_objectives_types();
}
