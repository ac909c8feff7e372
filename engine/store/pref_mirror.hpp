#pragma once
// The in-memory copy of a profile that every SettingsStore reads from.
// It also remembers which values have not reached the backing storage yet
// ("dirty") so a failed save is retried at the next write or flush.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/store/settings_store.hpp"

namespace mf {

using PrefValue = std::variant<std::int32_t, float, std::string>;

PrefKind kind_of(const PrefValue& v);
const char* kind_name(PrefKind k);

class PrefMirror {
public:
    // Saves one value; returns false (after logging why) if it did not stick.
    using Writer = std::function<bool(std::string_view key, const PrefValue& value)>;

    // owner names the backing storage in log lines ("memory", a file path).
    explicit PrefMirror(std::string owner);

    int read_int(std::string_view key, int def) const;
    float read_float(std::string_view key, float def) const;
    std::string read_string(std::string_view key, std::string_view def) const;
    bool contains(std::string_view key) const;
    std::optional<PrefKind> kind(std::string_view key) const;

    // Stores the value, then saves it and any earlier unsaved values.
    StoreStatus write(std::string_view key, PrefValue value, const Writer& writer);
    // Saves every unsaved value; ok when none is left.
    StoreStatus flush(const Writer& writer);
    // Saves every value again, as into a fresh, empty file. Safe to call from
    // inside a writer.
    StoreStatus resave_all(const Writer& writer);
    // A value that already lives in the backing storage (loading at startup).
    void load(std::string key, PrefValue value);
    void clear();

    void fail_next_writes(int n) { injected_failures_ = n > 0 ? n : 0; }
    std::size_t dirty_count() const { return dirty_count_; }
    const std::string& owner() const { return owner_; }

private:
    struct Entry {
        PrefValue value;
        bool dirty = false;
    };

    template <class T>
    const T* find_as(std::string_view key, const char* wanted) const;
    void save_dirty(const Writer& writer);

    std::map<std::string, Entry, std::less<>> entries_;
    std::string owner_;
    std::size_t dirty_count_ = 0;
    int injected_failures_ = 0;
};

}  // namespace mf
