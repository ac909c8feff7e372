#pragma once
// A profile that lives only as long as the process: the fallback when the
// profile file cannot be opened, and the twin SqliteStore is tested against.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/store/pref_mirror.hpp"
#include "engine/store/settings_store.hpp"

namespace mf {

class MemoryStore final : public SettingsStore {
public:
    MemoryStore();

    int get_int(std::string_view key, int def = 0) override;
    float get_float(std::string_view key, float def = 0) override;
    std::string get_string(std::string_view key, std::string_view def = "") override;
    StoreStatus set_int(std::string_view key, int v) override;
    StoreStatus set_float(std::string_view key, float v) override;
    StoreStatus set_string(std::string_view key, std::string_view v) override;
    bool has_key(std::string_view key) override;
    std::optional<PrefKind> kind(std::string_view key) override { return mirror_.kind(key); }
    StoreStatus flush() override;
    void clear() override;

    // The next n set_* calls report write_failed; the values stay readable and
    // dirty until the next successful write or flush saves them.
    void fail_next_writes(int n) { mirror_.fail_next_writes(n); }
    std::size_t dirty_count() const { return mirror_.dirty_count(); }

private:
    PrefMirror mirror_;
};

}  // namespace mf
