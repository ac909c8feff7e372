/*
 * Keeps typed values in a map and pushes unsaved ones out through a writer the caller supplies.
 * Reads touch only the map. A write marks its entry dirty, then normally tries every dirty entry,
 * so it also saves leftovers from earlier failures. The dirty count must equal the number of
 * flagged entries, so code that flips a flag adjusts it too.
 */
#include "engine/store/pref_mirror.hpp"

#include <utility>

#include "engine/base/log.hpp"

namespace mf {

// Cases are positions in PrefValue, not PrefKind numbers: int32 is index 0 but kind 1. Reordering
// the variant means changing them.
PrefKind kind_of(const PrefValue& v) {
    switch (v.index()) {
        case 0: return PrefKind::int32;
        case 1: return PrefKind::float32;
        default: return PrefKind::text;
    }
}

const char* kind_name(PrefKind k) {
    switch (k) {
        case PrefKind::int32: return "int";
        case PrefKind::float32: return "float";
        case PrefKind::text: return "string";
    }
    return "unknown";
}

PrefMirror::PrefMirror(std::string owner) : owner_(std::move(owner)) {}

template <class T>
const T* PrefMirror::find_as(std::string_view key, const char* wanted) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // Nothing is converted: an int 3 read as float gives the caller's default.
    if (const T* v = std::get_if<T>(&it->second.value)) return v;
    // Usually a renamed or repurposed key in game code: say so once, then stay quiet.
    log_once(fmt::format("settings.kind:{}:{}", owner_, key),
             fmt::format("settings: {:?} holds a value of type {}, read as {}; using the default ({})", key,
                         kind_name(kind_of(it->second.value)), wanted, owner_));
    return nullptr;
}

int PrefMirror::read_int(std::string_view key, int def) const {
    const std::int32_t* v = find_as<std::int32_t>(key, "int");
    return v ? *v : def;
}

float PrefMirror::read_float(std::string_view key, float def) const {
    const float* v = find_as<float>(key, "float");
    return v ? *v : def;
}

std::string PrefMirror::read_string(std::string_view key, std::string_view def) const {
    const std::string* v = find_as<std::string>(key, "string");
    return v ? *v : std::string(def);
}

bool PrefMirror::contains(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::optional<PrefKind> PrefMirror::kind(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return kind_of(it->second.value);
}

StoreStatus PrefMirror::write(std::string_view key, PrefValue value, const Writer& writer) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
    Entry& entry = it->second;
    entry.value = std::move(value);
    // Counted only on the change from clean to dirty, or rewriting an unsaved key would count it
    // twice.
    if (!entry.dirty) {
        entry.dirty = true;
        ++dirty_count_;
    }
    if (injected_failures_ > 0) {
        --injected_failures_;
        log_once(fmt::format("settings.write:{}:{}", owner_, key),
                 fmt::format("settings: could not save {:?} to {}: injected failure; kept in memory, will retry",
                             key, owner_));
        return StoreStatus::write_failed;
    }
    save_dirty(writer);
    // Reports this key alone; others may still be dirty when it returns ok.
    return entry.dirty ? StoreStatus::write_failed : StoreStatus::ok;
}

StoreStatus PrefMirror::flush(const Writer& writer) {
    save_dirty(writer);
    return dirty_count_ == 0 ? StoreStatus::ok : StoreStatus::write_failed;
}

void PrefMirror::save_dirty(const Writer& writer) {
    if (dirty_count_ == 0) return;
    for (auto& [key, entry] : entries_) {
        // The writer may re-enter through resave_all, which flips flags but adds or erases no
        // entries, so the iteration stays valid. Clearing an entry twice would decrement the
        // unsigned count twice.
        if (!entry.dirty || !writer(key, entry.value)) continue;
        // A writer that moved to a fresh file has saved everything itself (resave_all).
        if (!entry.dirty) continue;
        entry.dirty = false;
        --dirty_count_;
    }
}

// With five entries, two of them dirty, this flags three more and flushes five.
StoreStatus PrefMirror::resave_all(const Writer& writer) {
    for (auto& [key, entry] : entries_) {
        if (entry.dirty) continue;
        entry.dirty = true;
        ++dirty_count_;
    }
    return flush(writer);
}

void PrefMirror::load(std::string key, PrefValue value) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::move(key), Entry{std::move(value), false});
        return;
    }
    // The loaded value replaces an unsaved one, so its pending save is dropped from the count.
    if (it->second.dirty) --dirty_count_;
    it->second = Entry{std::move(value), false};
}

void PrefMirror::clear() {
    entries_.clear();
    dirty_count_ = 0;
}

}  // namespace mf
