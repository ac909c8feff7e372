#pragma once
// Small value types used in component fields.
#include <cstdint>
#include <memory>
#include <string>

namespace mf {

class Template;

// A set of physics/render layers (0-31).
struct LayerMask {
    std::uint32_t bits = 0xFFFFFFFFu;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    static LayerMask none() { return {0u}; }
    bool operator==(const LayerMask&) const = default;
};

// A reference to a template asset (by content path), distinct from references
// to scene objects: instantiating it makes a new copy.
struct TemplateRef {
    std::string path;
    std::shared_ptr<const Template> tpl;
    explicit operator bool() const { return static_cast<bool>(tpl); }
};

// A named asset (clip, sprite, texture, material, mesh, font). Loading by name
// belongs to the subsystem that uses the asset.
struct AssetRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AssetRef&) const = default;
};

// Enum fields: specialise EnumNames<E> with a `static constexpr std::pair<const char*, int> values[]`.
template <class E>
struct EnumNames;

}  // namespace mf
