/*
 * Implements the settings interface by forwarding to a PrefMirror, which does the type checks,
 * defaults and dirty counting. Writes and flushes hand it a writer that accepts everything, so an
 * entry stays dirty only after an injected failure.
 */
#include "engine/store/memory_store.hpp"

namespace mf {

namespace {
// Nothing behind the mirror, so every save succeeds.
bool save_nowhere(std::string_view, const PrefValue&) { return true; }
}  // namespace

MemoryStore::MemoryStore() : mirror_("memory profile") {}

int MemoryStore::get_int(std::string_view key, int def) { return mirror_.read_int(key, def); }
float MemoryStore::get_float(std::string_view key, float def) { return mirror_.read_float(key, def); }
std::string MemoryStore::get_string(std::string_view key, std::string_view def) {
    return mirror_.read_string(key, def);
}

StoreStatus MemoryStore::set_int(std::string_view key, int v) { return mirror_.write(key, v, save_nowhere); }
StoreStatus MemoryStore::set_float(std::string_view key, float v) { return mirror_.write(key, v, save_nowhere); }
StoreStatus MemoryStore::set_string(std::string_view key, std::string_view v) {
    return mirror_.write(key, std::string(v), save_nowhere);
}

bool MemoryStore::has_key(std::string_view key) { return mirror_.contains(key); }
// Returns ok with no entry left dirty, since flush does not consult the injected failure count.
StoreStatus MemoryStore::flush() { return mirror_.flush(save_nowhere); }
void MemoryStore::clear() { mirror_.clear(); }

}  // namespace mf
