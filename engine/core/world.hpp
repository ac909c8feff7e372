#pragma once
// World: the engine instance. It owns the scene objects, the clock, the
// scheduler and the subsystems, holds the services and the scene table it was
// given, and runs the frame loop (frame_loop.cpp shows it phase by phase).
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/root_list.hpp"
#include "engine/core/scene_source.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/services.hpp"
#include "engine/core/subsystem.hpp"

namespace mf {

class Template;
class TemplateCache;

namespace detail {
[[noreturn]] void fatal_missing(const char* what);
[[noreturn]] void fatal_missing_subsystem(const std::type_info& type);
}  // namespace detail

struct Clock {
    double now = 0;            // scaled game time; the physics clock inside the physics phase
    double dt = 0;             // scaled frame delta; the step length inside the physics phase
    double real_dt = 0;
    double unscaled_now = 0;
    double smooth_dt = 0;
    double time_since_load = 0;
    double physics_now = 0;
    double physics_accumulator = 0;
    std::uint64_t frame_count = 0;
    float time_scale = 1;
    float physics_step = 0.02f;
    float pending_physics_step = 0.02f;
};

// How far a long piece of loading work has got: a scene build counts its
// top-level objects, a navmesh bake its tiles. `stage` names the work.
struct LoadProgress {
    std::string_view stage;
    int done = 0;
    int total = 0;
    float fraction() const { return total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 1.f; }
};

enum class Phase { idle, time, input, start, physics, frame, scheduler, advance, animate, after_frame, gui, present, end };

class World {
public:
    struct Config {
        std::filesystem::path content_dir;
        float default_physics_step = 0.02f;
        bool headless = true;
        // Scene names by build index; scene i is content_dir/scenes/<name>.json.
        std::vector<std::string> scenes;
        // The object whose enabled camera is the main one (the game names it; empty: none).
        std::string main_camera;
    };

    // The subsystems are made here, in the order given; the first one that is
    // a SceneSource builds the scenes and templates.
    World(Config config, Services services, std::vector<SubsystemFactory> subsystems = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The running world (one per process at a time).
    static World* current();

    // ---- The frame loop ----
    // Runs one whole frame with the given real (unscaled) delta.
    void step_frame(double real_dt);
    Phase phase() const { return phase_; }
    bool quit_requested() const { return quit_requested_; }
    void request_quit() { quit_requested_ = true; }

    // ---- Time ----
    const Clock& clock() const { return clock_; }
    void set_time_scale(float s);
    void set_physics_step(float s);

    // ---- Objects ----
    // Creates an object in the scene (active, at the origin) and runs its
    // creation callbacks if its parent is active.
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
    SceneObject& create_empty(std::string name, Vec3 pos, Quat rot = quat_identity());
    SceneObject* instantiate(const Template& tpl, Vec3 pos, Quat rot, SceneObject* parent = nullptr);
    SceneObject* instantiate(const TemplateRef& tpl, Vec3 pos, Quat rot, SceneObject* parent = nullptr);
    // At the template's own pose.
    SceneObject* instantiate(const Template& tpl, SceneObject* parent = nullptr);
    void destroy(SceneObject* obj);
    void destroy(SceneObject* obj, double delay);

    SceneObject* find(std::string_view name) const;
    SceneObject* find_path(std::string_view path) const;
    std::vector<SceneObject*> roots() const;
    const TypeInfo* find_type(std::string_view name) const;
    Component* find_first(const TypeInfo& type, bool include_inactive = false) const;
    std::vector<Component*> find_all(const TypeInfo& type, bool include_inactive = false) const;
    template <class T>
    T* find_first(bool include_inactive = false) const {
        return static_cast<T*>(find_first(type_of<T>(), include_inactive));
    }
    template <class T>
    std::vector<T*> find_all(bool include_inactive = false) const {
        std::vector<T*> out;
        for (Component* c : find_all(type_of<T>(), include_inactive)) out.push_back(static_cast<T*>(c));
        return out;
    }
    std::size_t object_count() const { return live_objects_; }

    // ---- Messages ----
    // Calls every message method of that name on the (active) object's
    // components, in attach order, enabled or not.
    void send(SceneObject& obj, std::string_view name, const Value& arg = {});
    void send_up(SceneObject& obj, std::string_view name, const Value& arg = {});
    // Invokes one component's method by name for the given exposure; logs and
    // returns false when the name, the exposure or the arguments do not fit.
    bool invoke(Component& comp, std::string_view method, std::span<const Value> args, unsigned expose);

    // ---- Scheduler ----
    Scheduler& scheduler() { return scheduler_; }

    // ---- Scenes ----
    const std::vector<std::string>& scene_names() const { return config_.scenes; }
    // The build index of a scene name; -1 when the table has no such scene.
    int scene_index(std::string_view name) const;
    void load_scene(int index);
    void load_scene(std::string_view name);
    // Builds a scene right now (start-up and tests); false when it failed.
    // Inside a frame it only requests the load (and returns false).
    bool load_scene_now(int index);
    int active_scene_index() const { return active_scene_; }
    std::string_view active_scene_name() const;
    bool scene_load_pending() const { return pending_scene_ >= 0; }
    std::uint64_t scenes_loaded() const { return scenes_loaded_; }
    // Scene files that could not be read or parsed since start-up.
    int load_failures() const { return load_failures_; }
    TemplateCache& templates() { return scene_source().templates(); }
    const Config& config() const { return config_; }

    // ---- Services (given at construction; a missing one is fatal when asked for) ----
    const Services& services() const { return services_; }
    SettingsStore& store() const;
    PlatformServices& platform() const;
    RewardedAds& ads() const;
    float audio_volume() const { return audio_volume_; }
    void set_audio_volume(float v);
    int quality_level() const { return quality_level_; }
    void set_quality_level(int q) { quality_level_ = q; }
    // Posted by backend threads; run in the input phase on the main thread.
    void post(std::function<void()> fn);

    // A subsystem that joins after the world was built (the window's renderer);
    // only between frames, never while the frame loop walks the list.
    template <class T, class... A>
    T& add_subsystem(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        adopt_subsystem(std::move(s));
        return ref;
    }
    // nullptr when the world has no such subsystem.
    template <class T>
    T* subsystem() const {
        for (const auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // The subsystem, which the world must have been built with (fatal otherwise).
    template <class T>
    T& require_subsystem() const {
        if (T* t = subsystem<T>()) return *t;
        detail::fatal_missing_subsystem(typeid(T));
    }

    // Loading work reports its steps here. Listeners run in the order they were
    // added, then the presenter (the window draws a frame from it, so a
    // loading bar moves while one long step of the main thread runs).
    using LoadListener = std::function<void(const LoadProgress&)>;
    int add_load_listener(LoadListener fn);
    void remove_load_listener(int id);
    void set_load_presenter(LoadListener fn) { load_presenter_ = std::move(fn); }
    void report_load_progress(std::string_view stage, int done, int total);

    // Raw per-object hook for tests and tools.
    std::function<void(Phase)> phase_hook;

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneBuilder;

    // Object model internals (object_model.cpp).
    SceneObject& allocate_object(std::string name);
    Component& attach(SceneObject& obj, const TypeInfo& type);
    void join_scene(SceneObject& root_of_new_subtree) { join_scene(std::vector<SceneObject*>{&root_of_new_subtree}); }
    // Subtrees built together (a scene file) are all settled before their one callback pass.
    void join_scene(const std::vector<SceneObject*>& new_roots);
    void refresh_activation(SceneObject& obj);
    void refresh_live(Component& c, bool run_callbacks);
    void queue_start(Component& c);
    void start_flush();
    void reparent(SceneObject& obj, SceneObject* parent);
    void request_destroy(SceneObject& obj);
    void destroy_now(SceneObject& obj);
    void process_destroy_queue();
    void run_delayed_destroys();
    void perform_scene_load();
    bool build_scene(int index);
    void unload_scene();
    void adopt_subsystem(std::unique_ptr<Subsystem> s);
    SceneSource& scene_source() const;
    template <class Fn>
    void run_phase_list(int which, Fn&& fn);
    void add_to_phase_lists(Component& c);

    Config config_;
    Clock clock_;
    Phase phase_ = Phase::idle;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<SceneObject>> owned_;  // slot per object (index = handle index)
    RootList roots_;
    std::size_t live_objects_ = 0;
    std::uint64_t next_seq_ = 1;

    std::vector<Component*> start_queue_;
    std::vector<Component*> start_batch_;  // the queue being flushed
    // refresh_activation's lists, one pair per nesting level, kept between calls.
    struct ActivationScratch {
        std::vector<SceneObject*> objects, deactivated;
    };
    std::deque<ActivationScratch> activation_scratch_;
    std::size_t activation_depth_ = 0;
    // Started components per callback: physics step, frame, after frame, gui.
    std::array<std::vector<Component*>, 4> phase_lists_;
    std::array<bool, 4> phase_dirty_{};

    std::vector<SceneObject*> destroy_queue_;
    struct DelayedDestroy {
        double due;
        Handle<SceneObject> target;
    };
    std::vector<DelayedDestroy> delayed_destroys_;

    Services services_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    SceneSource* scene_source_ = nullptr;
    int active_scene_ = -1;
    int pending_scene_ = -1;
    std::uint64_t scenes_loaded_ = 0;
    int load_failures_ = 0;
    bool quit_requested_ = false;
    float audio_volume_ = 1;
    int quality_level_ = -1;
    std::vector<std::function<void()>> posted_;
    std::mutex posted_mutex_;
    std::vector<std::pair<int, LoadListener>> load_listeners_;
    LoadListener load_presenter_;
    int next_load_listener_ = 1;
};

// ---- Short forms used by game code (they act on World::current()) ----
World& world();
inline double now() { return world().clock().now; }
inline float dt() { return static_cast<float>(world().clock().dt); }
inline float smooth_dt() { return static_cast<float>(world().clock().smooth_dt); }
inline double unscaled_now() { return world().clock().unscaled_now; }
inline float unscaled_dt() { return static_cast<float>(world().clock().real_dt); }
inline double time_since_load() { return world().clock().time_since_load; }
inline float time_scale() { return world().clock().time_scale; }
inline void set_time_scale(float s) { world().set_time_scale(s); }
inline SceneObject* find(std::string_view name) { return world().find(name); }
inline void destroy(SceneObject* obj) { world().destroy(obj); }
inline void destroy(SceneObject* obj, double delay) { world().destroy(obj, delay); }
inline void send(SceneObject& obj, std::string_view name, const Value& arg = {}) { world().send(obj, name, arg); }
inline bool call_later(Component& c, std::string_view m, double delay) {
    return world().scheduler().call_later(c, m, delay);
}
inline RoutineHandle start(Component& owner, std::string_view name, Routine r) {
    return world().scheduler().start(owner, name, std::move(r));
}
template <class... A>
RoutineHandle start(Component& owner, std::string_view name, A&&... args) {
    const std::array<Value, sizeof...(A)> values{Value(std::forward<A>(args))...};
    return world().scheduler().start_by_name(owner, name, values);
}
inline SettingsStore& prefs() { return world().store(); }

}  // namespace mf
