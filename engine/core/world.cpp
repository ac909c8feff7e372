// The world's construction, services, time settings, templates and scene loads.
#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

#include "engine/base/log.hpp"

namespace mf {

namespace {
World* g_current = nullptr;
}

World* World::current() { return g_current; }

World& world() {
    if (!g_current) {
        std::fprintf(stderr, "[engine] fatal: no world is running\n");
        std::abort();
    }
    return *g_current;
}

namespace detail {
void fatal_missing(const char* what) {
    std::fprintf(stderr, "[engine] fatal: the world was built without %s\n", what);
    std::abort();
}

void fatal_missing_subsystem(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free() once the name
    // has been copied. If demangling fails, the raw type name is printed.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    fatal_missing(("the subsystem " + name).c_str());
}
}  // namespace detail

World::World(Config config, Services services, std::vector<SubsystemFactory> subsystems)
    : config_(std::move(config)), scheduler_(*this), services_(services) {
    clock_.physics_step = clock_.pending_physics_step = config_.default_physics_step;
    set_audio_volume(services_.audio_volume);
    quality_level_ = services_.quality_level;
    // Set before the factories run, so a subsystem's constructor can already reach this world
    // through world().
    g_current = this;
    // Made in the given order (a subsystem may look up one made before it),
    // then sorted by phase order; equal orders keep the given order.
    for (const SubsystemFactory& make : subsystems) {
        std::unique_ptr<Subsystem> s = make(*this);
        // The first SceneSource made wins, whatever its phase order. The raw pointer stays good
        // through the move and the sorting, since only the owning pointers change places.
        if (!scene_source_) scene_source_ = dynamic_cast<SceneSource*>(s.get());
        subsystems_.push_back(std::move(s));
        std::stable_sort(subsystems_.begin(), subsystems_.end(),
                         [](const auto& a, const auto& b) { return a->order() < b->order(); });
    }
}

SettingsStore& World::store() const {
    if (!services_.store) detail::fatal_missing("a settings store (Services::store)");
    return *services_.store;
}

PlatformServices& World::platform() const {
    if (!services_.platform) detail::fatal_missing("platform services (Services::platform)");
    return *services_.platform;
}

RewardedAds& World::ads() const {
    if (!services_.ads) detail::fatal_missing("a rewarded-video service (Services::ads)");
    return *services_.ads;
}

SceneSource& World::scene_source() const {
    if (!scene_source_) detail::fatal_missing("a scene source (a SceneFiles subsystem)");
    return *scene_source_;
}

World::~World() {
    // Tear down the scene with the usual callbacks, subsystems still present.
    // An on_destroy may create roots; they go in a further pass (they were
    // never created, so they call nothing and the passes end).
    for (int pass = 0; !roots_.empty() && pass < 64; ++pass) {
        // Walks a snapshot, so callbacks that add or remove roots cannot disturb the loop.
        for (SceneObject* r : roots_.snapshot()) request_destroy(*r);
        process_destroy_queue();
    }
    if (!roots_.empty()) log_engine("{} objects were still being created as the world closed", roots_.size());
    // Cleared by hand so that subsystem destructors run while the scheduler and the object slots
    // still exist and, unless a newer world has taken over, this world is still the current one.
    subsystems_.clear();
    // A world built after this one has replaced the pointer, and closing the older world must not
    // clear it.
    if (g_current == this) g_current = nullptr;
}

void World::set_time_scale(float s) {
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught too.
    // A bad scale becomes 0, whereas a bad physics step leaves the old one in place.
    if (!(s >= 0) || !std::isfinite(s)) {
        log_engine("time scale {} is not allowed; 0 is used", s);
        s = 0;
    }
    clock_.time_scale = s;
}

void World::set_physics_step(float s) {
    if (!(s > 0) || !std::isfinite(s)) {
        log_engine("physics step {} refused; it must be positive", s);
        return;
    }
    // Only the pending value changes, so a call from inside a physics step does not alter the
    // length in use. build_scene() resets both to the configured default, so a custom step does
    // not survive a scene load.
    clock_.pending_physics_step = s;
}

// Non-finite input is replaced before the clamp, which would let NaN through: 1.5 gives 1, but
// infinity gives 0.
void World::set_audio_volume(float v) { audio_volume_ = std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f); }

void World::post(std::function<void()> fn) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(fn));
}

void World::adopt_subsystem(std::unique_ptr<Subsystem> s) {
    if (phase_ != Phase::idle) {
        // The frame loop is walking the list; a new entry would break the walk.
        std::fprintf(stderr, "[engine] fatal: a subsystem was added inside a frame\n");
        std::abort();
    }
    subsystems_.push_back(std::move(s));
    // The sort is stable, so a newcomer runs after existing subsystems of the same order.
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// ---------------------------------------------------------------------------
// Templates

SceneObject* World::instantiate(const Template& tpl, Vec3 pos, Quat rot, SceneObject* parent) {
    // The source gets pointers to this call's own parameters, valid only until it returns. Null
    // pointers, as in the overload without a pose, stand for the template's own pose.
    return scene_source().instantiate(*this, tpl, parent, &pos, &rot);
}

SceneObject* World::instantiate(const TemplateRef& tpl, Vec3 pos, Quat rot, SceneObject* parent) {
    if (!tpl.tpl) {
        // Keyed by path, so a spawner that retries a missing template does not flood the log. The
        // caller has to handle the null result.
        log_once("instantiate:" + tpl.path, fmt::format("instantiate: template '{}' is not loaded", tpl.path));
        return nullptr;
    }
    return instantiate(*tpl.tpl, pos, rot, parent);
}

SceneObject* World::instantiate(const Template& tpl, SceneObject* parent) {
    return scene_source().instantiate(*this, tpl, parent, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Scenes

std::string_view World::active_scene_name() const {
    return active_scene_ >= 0 ? std::string_view(config_.scenes[static_cast<std::size_t>(active_scene_)])
                              : std::string_view{};
}

int World::scene_index(std::string_view name) const {
    const auto it = std::find(config_.scenes.begin(), config_.scenes.end(), name);
    return it == config_.scenes.end() ? -1 : static_cast<int>(it - config_.scenes.begin());
}

int World::add_load_listener(LoadListener fn) {
    // Ids count up from 1 and are not handed out again, so removing with an old id cannot hit
    // another listener.
    const int id = next_load_listener_++;
    load_listeners_.emplace_back(id, std::move(fn));
    return id;
}

void World::remove_load_listener(int id) {
    std::erase_if(load_listeners_, [id](const auto& l) { return l.first == id; });
}

void World::report_load_progress(std::string_view stage, int done, int total) {
    // The total is raised to at least 0 first because std::clamp needs an ordered range. 7 of 5 is
    // reported as 5 of 5, and a total of -1 as 0 of 0, whose fraction is 1. The stage is only a
    // view, so a listener that keeps it must copy the text.
    const LoadProgress p{stage, std::clamp(done, 0, std::max(total, 0)), std::max(total, 0)};
    // Copy: a listener may remove itself.
    const auto listeners = load_listeners_;
    // Because of the copy, a listener removed during this report may still be called once, and one
    // added now waits for the next report.
    for (const auto& [id, fn] : listeners)
        if (fn) fn(p);
    if (load_presenter_) load_presenter_(p);
}

void World::load_scene(int index) {
    if (index < 0 || index >= static_cast<int>(config_.scenes.size())) {
        log_engine("load_scene: no scene {}", index);
        return;
    }
    if (pending_scene_ >= 0) {
        log_engine("load_scene: scene {} was already requested this frame; {} is ignored", pending_scene_, index);
        return;
    }
    // Only records the request; the first one wins, so asking for scene 2 and then 3 loads 2.
    pending_scene_ = index;
}

void World::load_scene(std::string_view name) {
    const int index = scene_index(name);
    if (index < 0) {
        log_engine("load_scene: no scene named '{}'", name);
        return;
    }
    load_scene(index);
}

// Needs a pending request: build_scene() uses the index without checking its range.
void World::perform_scene_load() {
    const int index = pending_scene_;
    // Cleared before the build, so a load_scene() made by a callback during it counts as a new
    // request and is not refused as a duplicate.
    pending_scene_ = -1;
    build_scene(index);
}

bool World::load_scene_now(int index) {
    if (index < 0 || index >= static_cast<int>(config_.scenes.size())) return false;
    if (phase_ != Phase::idle) {
        // Building now would free the component that asked while it runs.
        log_engine("load_scene_now({}) called inside a frame; the scene loads at the end of this frame", index);
        load_scene(index);
        return false;
    }
    // Drops an earlier request, which would otherwise replace this scene later.
    pending_scene_ = -1;
    return build_scene(index);
}

void World::unload_scene() {
    // Subsystems hear of the unload first, while the old objects still exist. The scheduler then
    // drops its calls and routines before the objects are destroyed.
    for (auto& s : subsystems_) s->scene_unloading(*this);
    scheduler_.on_scene_unload();
    // The keep flag is read on roots only; a kept root brings its whole subtree along.
    for (SceneObject* r : roots_.snapshot())
        if (!r->keep_across_loads_) request_destroy(*r);
    process_destroy_queue();
    // Delayed destroys belong to their targets: those of kept objects still run,
    // the others read empty and drop out.
}

bool World::build_scene(int index) {
    const std::string file = "scenes/" + config_.scenes[static_cast<std::size_t>(index)] + ".json";
    SceneSource& source = scene_source();
    nlohmann::json doc;
    std::string err;
    // The file is read before anything is torn down, so a scene that cannot be read leaves the
    // current one running.
    if (!source.read_scene(file, doc, &err)) {
        log_engine("scene {} refused: {}", index, err);
        load_failures_++;
        return false;
    }
    unload_scene();
    for (auto& s : subsystems_) s->scene_unloaded(*this);
    clock_.physics_step = clock_.pending_physics_step = config_.default_physics_step;
    // Drops physics time left over from the old scene, so the new one does not start by catching
    // up on it.
    clock_.physics_accumulator = 0;
    // Set before the objects are built, so code that runs during the build already sees the new
    // scene's index and name.
    active_scene_ = index;
    source.build_scene(*this, file, doc);
    clock_.time_since_load = 0;
    ++scenes_loaded_;
    for (auto& s : subsystems_) s->scene_loaded(*this);
    return true;
}

}  // namespace mf
