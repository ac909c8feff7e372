#pragma once
// The persisted player profile: a flat map of typed preferences.
// Reads always come from memory, so a write is visible to the very next read
// even when saving it failed; the store keeps retrying until it sticks.
// Single-threaded: call from the main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mf {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "profile values are int32 / float32");

enum class StoreStatus { ok, write_failed };

// The type a key holds. Persisted in the profile file: never renumber.
enum class PrefKind : std::int32_t { int32 = 1, float32 = 2, text = 3 };

class SettingsStore {
public:
    virtual ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A missing key, or a key holding another type, yields def.
    virtual int get_int(std::string_view key, int def = 0) = 0;
    virtual float get_float(std::string_view key, float def = 0) = 0;
    virtual std::string get_string(std::string_view key, std::string_view def = "") = 0;

    // The last write decides the key's type.
    virtual StoreStatus set_int(std::string_view key, int v) = 0;
    virtual StoreStatus set_float(std::string_view key, float v) = 0;
    virtual StoreStatus set_string(std::string_view key, std::string_view v) = 0;

    virtual bool has_key(std::string_view key) = 0;
    // The type the key holds, nothing when absent; a question, not a read of
    // the wrong type, so nothing is logged.
    virtual std::optional<PrefKind> kind(std::string_view key) = 0;
    // Retries unsaved values; ok once nothing is pending.
    virtual StoreStatus flush() = 0;
    // Wipes every key. Test-only.
    virtual void clear() = 0;
    // Changes committed to the backing file so far. A host that copies that
    // file elsewhere (a browser's IndexedDB) copies again whenever it moves;
    // a store without a file reports 0.
    virtual std::uint64_t committed_changes() const { return 0; }

    bool get_bool(std::string_view key, bool def = false) { return get_int(key, def ? 1 : 0) != 0; }
    StoreStatus set_bool(std::string_view key, bool v) { return set_int(key, v ? 1 : 0); }

protected:
    SettingsStore() = default;
};

}  // namespace mf
