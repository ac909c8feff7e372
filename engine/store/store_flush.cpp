// The store's save point between scenes.
#include "engine/store/store_flush.hpp"

#include "engine/core/world.hpp"
#include "engine/store/settings_store.hpp"

namespace mf {

void StoreFlush::scene_unloaded(World& world) {
    if (SettingsStore* store = world.services().store) store->flush();
}

}  // namespace mf
