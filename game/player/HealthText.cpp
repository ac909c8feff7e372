#include "game/player/HealthText.hpp"

#include "engine/core/object.hpp"
#include "engine/ui/text.hpp"

namespace game {

void HealthText::reflect(mf::TypeBuilder<HealthText>& t) {
    t.field("healthGui", &HealthText::healthGui).field("text", &HealthText::text);
}

void HealthText::on_first_frame() {}
void HealthText::on_frame() {}
void HealthText::refresh() {}

}  // namespace game
