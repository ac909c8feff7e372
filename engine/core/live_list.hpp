#pragma once
// LiveList: the components of one kind that a subsystem walks every frame.
// Components join in on_enable and leave in on_disable, so a walk never
// visits idle objects; entries stay in creation order (component sequence),
// which keeps draw order and "first one wins" choices the same every run.
// An entry whose object has a destroy request is still listed until the end
// of the frame: walkers check live().
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"

namespace mf {

template <class T>
class LiveList {
public:
    void add(T& c) {
        const std::size_t i = position(c);
        if (i == items_.size() || items_[i] != &c) items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), &c);
    }
    void remove(const T& c) {
        const std::size_t i = position(c);
        if (i < items_.size() && items_[i] == &c) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    bool contains(const T& c) const {
        const std::size_t i = position(c);
        return i < items_.size() && items_[i] == &c;
    }

    // Not to be changed while walked: nothing a walker calls enables or disables.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    static std::uint64_t seq_of(const T* c) { return static_cast<const Component*>(c)->seq(); }
    // New components have the highest sequence, so joining is usually an append.
    std::size_t position(const T& c) const {
        const std::uint64_t seq = seq_of(&c);
        if (items_.empty() || seq_of(items_.back()) < seq) return items_.size();
        const auto it = std::lower_bound(items_.begin(), items_.end(), seq,
                                         [](const T* a, std::uint64_t s) { return seq_of(a) < s; });
        return static_cast<std::size_t>(it - items_.begin());
    }

    std::vector<T*> items_;
};

}  // namespace mf
