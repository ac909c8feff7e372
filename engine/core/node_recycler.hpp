#pragma once
// A free list per size class for containers whose nodes come and go every
// frame (the scheduler's routine records): a freed node is kept and handed
// out again, so steady play allocates nothing. Standard allocators only, as
// the browser build's library has no <memory_resource>.
#include <array>
#include <cstddef>
#include <new>

namespace mf {

class NodeRecycler {
public:
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kClasses = 32;  // nodes up to 512 bytes are kept

    NodeRecycler() = default;
    NodeRecycler(const NodeRecycler&) = delete;
    NodeRecycler& operator=(const NodeRecycler&) = delete;
    ~NodeRecycler() {
        for (Node*& head : free_)
            while (head) {
                Node* next = head->next;
                ::operator delete(static_cast<void*>(head));
                head = next;
            }
    }

    void* take(std::size_t bytes) {
        const std::size_t c = class_of(bytes);
        if (c >= kClasses) return ::operator new(bytes);
        if (Node* head = free_[c]) {
            free_[c] = head->next;
            return head;
        }
        return ::operator new(c * kStep);
    }
    void give(void* p, std::size_t bytes) noexcept {
        const std::size_t c = class_of(bytes);
        if (c >= kClasses) {
            ::operator delete(p);
            return;
        }
        auto* node = static_cast<Node*>(p);
        node->next = free_[c];
        free_[c] = node;
    }

private:
    struct Node {
        Node* next;
    };
    static std::size_t class_of(std::size_t bytes) { return (bytes + kStep - 1) / kStep; }
    std::array<Node*, kClasses> free_{};
};

// The allocator a container is given; every copy and rebind shares one recycler.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned nodes are not recycled");

    explicit RecyclingAllocator(NodeRecycler& recycler) noexcept : recycler_(&recycler) {}
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>& other) noexcept : recycler_(other.recycler()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(recycler_->take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { recycler_->give(p, n * sizeof(T)); }
    NodeRecycler* recycler() const noexcept { return recycler_; }

    template <class U>
    bool operator==(const RecyclingAllocator<U>& other) const noexcept {
        return recycler_ == other.recycler();
    }

private:
    NodeRecycler* recycler_;
};

}  // namespace mf
