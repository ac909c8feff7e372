#pragma once
// SceneObject: a named node of the scene hierarchy with a transform and an
// ordered list of components.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace mf {

class World;
class Template;

class SceneObject {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return world_; }
    Handle<SceneObject> handle() const { return Handle<SceneObject>(this); }

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int layer);
    void set_layer_recursive(int layer);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);

    // Destruction is deferred to the end of the frame; until then the object
    // stays readable, but the engine calls nothing on it or its subtree.
    bool pending_destroy() const;
    bool destroy_requested() const { return destroy_requested_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    void set_parent(SceneObject* parent, bool keep_world_pose = true);
    std::size_t child_count() const { return children_.size(); }
    SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child_by_name(std::string_view name) const;
    SceneObject* find_path(std::string_view path) const;
    void detach_children();
    bool is_child_of(const SceneObject* ancestor) const;
    bool is_root() const { return parent_ == nullptr; }
    // Nearest ancestor-or-self that is a template instance root or has no parent.
    SceneObject* root();
    bool is_instance_root() const { return instance_root_; }
    std::vector<SceneObject*> descendants(bool include_self = true, bool include_inactive = true);
    // The same objects in the same order, appended to `out` (a caller's reused list).
    void append_descendants(std::vector<SceneObject*>& out, bool include_self = true, bool include_inactive = true);
    // "Root/Child/Grandchild" from the scene root.
    std::string path() const;

    bool keep_across_loads() const { return keep_across_loads_; }
    void set_keep_across_loads(bool keep);

    // Components, in attach order.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* get(std::type_index type) const;
    Component* get(const TypeInfo& type) const;
    template <class T>
    T* get() const {
        return static_cast<T*>(get(std::type_index(typeid(T))));
    }
    template <class T>
    std::vector<T*> get_all() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c->type().is_a(std::type_index(typeid(T)))) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    // Pre-order, self first.
    template <class T>
    T* in_children(bool include_inactive = false) {
        if (!include_inactive && !active_in_hierarchy_ && in_scene_) return nullptr;
        if (T* c = get<T>()) return c;
        for (SceneObject* child : children_)
            if (T* c = child->in_children<T>(include_inactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> all_in_children(bool include_inactive = false) {
        std::vector<T*> out;
        for (SceneObject* o : descendants(true, include_inactive))
            for (T* c : o->get_all<T>()) out.push_back(c);
        return out;
    }
    // Self, then ancestors.
    template <class T>
    T* in_parent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* c = o->get<T>()) return c;
        return nullptr;
    }
    template <class T>
    T* on_root() {
        return root()->get<T>();
    }

    // Adds a component at the end; runs on_create and on_enable inside the call
    // when the object is active.
    Component* add_component(const TypeInfo& type);
    template <class T>
    T* add_component() {
        return static_cast<T*>(add_component(type_of<T>()));
    }

    std::uint64_t seq() const { return seq_; }
    // The template this object was instantiated from (instance roots only).
    const std::shared_ptr<const Template>& source_template() const { return source_template_; }

private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    friend class RootList;
    friend HandleId detail::id_of(const SceneObject*);

    World& world_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // set when the object joins the scene
    bool destroy_requested_ = false;
    bool keep_across_loads_ = false;
    bool instance_root_ = false;
    bool in_scene_ = false;
    SceneObject* parent_ = nullptr;
    std::size_t root_slot_ = 0;  // where RootList keeps it while it is a root
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const Template> source_template_;
    HandleId id_{};
    std::uint64_t seq_ = 0;
};

}  // namespace mf
