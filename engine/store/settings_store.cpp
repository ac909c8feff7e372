/*
 * Defines the settings interface's virtual destructor, which lets stores be destroyed through it.
 */
#include "engine/store/settings_store.hpp"

namespace mf {

SettingsStore::~SettingsStore() = default;

}  // namespace mf
