#pragma once
// The world's scene roots in order, with O(1) removal: a removed root leaves
// a hole that iteration skips, and holes are squeezed out once they outnumber
// the roots, so tearing down many roots costs linear time, not quadratic.
#include <cstddef>
#include <iterator>
#include <vector>

namespace mf {

class SceneObject;

class RootList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SceneObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = SceneObject* const*;
        using reference = SceneObject* const&;

        iterator() = default;
        iterator(const std::vector<SceneObject*>* slots, std::size_t i) : slots_(slots), i_(i) { skip_holes(); }
        reference operator*() const { return (*slots_)[i_]; }
        iterator& operator++() {
            ++i_;
            skip_holes();
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        void skip_holes() {
            while (i_ < slots_->size() && !(*slots_)[i_]) ++i_;
        }
        const std::vector<SceneObject*>* slots_ = nullptr;
        std::size_t i_ = 0;
    };

    void push_back(SceneObject* root);
    // Removing may squeeze out holes: not while iterating the list itself.
    void erase(SceneObject* root);

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    iterator begin() const { return iterator(&slots_, 0); }
    iterator end() const { return iterator(&slots_, slots_.size()); }
    // A copy to iterate while roots come and go.
    std::vector<SceneObject*> snapshot() const { return {begin(), end()}; }

private:
    void squeeze();

    std::vector<SceneObject*> slots_;
    std::size_t count_ = 0;
};

}  // namespace mf
