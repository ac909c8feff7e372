#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/scene_builder.hpp"
#include "engine/scene/template.hpp"
#include "engine/store/memory_store.hpp"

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

SettingsStore& prefs() {
    SettingsStore* s = world().store();
    if (!s) {
        // Games always run with a store; a bare world (tests) gets an in-memory one.
        static MemoryStore fallback;
        return fallback;
    }
    return *s;
}

World::World(Config config)
    : config_(std::move(config)), scheduler_(*this),
      templates_(std::make_unique<TemplateCache>(config_.content_dir)) {
    clock_.physics_step = clock_.pending_physics_step = config_.default_physics_step;
    g_current = this;
}

World::~World() {
    // Tear down the scene with the usual callbacks, subsystems still present.
    // An on_destroy may create roots; they go in a further pass (they were
    // never created, so they call nothing and the passes end).
    for (int pass = 0; !roots_.empty() && pass < 64; ++pass) {
        for (SceneObject* r : roots_.snapshot()) request_destroy(*r);
        process_destroy_queue();
    }
    if (!roots_.empty()) log_engine("{} objects were still being created as the world closed", roots_.size());
    subsystems_.clear();
    if (g_current == this) g_current = nullptr;
}

void World::set_time_scale(float s) {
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
    clock_.pending_physics_step = s;
}

void World::set_audio_volume(float v) { audio_volume_ = std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f); }

void World::post(std::function<void()> fn) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(fn));
}

void World::sort_subsystems() {
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// ---------------------------------------------------------------------------
// Templates

SceneObject* World::instantiate(const Template& tpl, Vec3 pos, Quat rot, SceneObject* parent) {
    std::vector<std::string> errors;
    SceneBuilder b(*this, tpl.path());
    return b.build_template(tpl, parent, &pos, &rot, errors);
}

SceneObject* World::instantiate(const TemplateRef& tpl, Vec3 pos, Quat rot, SceneObject* parent) {
    if (!tpl.tpl) {
        log_once("instantiate:" + tpl.path, fmt::format("instantiate: template '{}' is not loaded", tpl.path));
        return nullptr;
    }
    return instantiate(*tpl.tpl, pos, rot, parent);
}

SceneObject* World::instantiate(const Template& tpl, SceneObject* parent) {
    std::vector<std::string> errors;
    SceneBuilder b(*this, tpl.path());
    return b.build_template(tpl, parent, nullptr, nullptr, errors);
}

// ---------------------------------------------------------------------------
// Scenes

std::string_view World::active_scene_name() const {
    return active_scene_ >= 0 ? scene_names[static_cast<std::size_t>(active_scene_)] : std::string_view{};
}

void World::load_scene(int index) {
    if (index < 0 || index >= static_cast<int>(scene_names.size())) {
        log_engine("load_scene: no scene {}", index);
        return;
    }
    if (pending_scene_ >= 0) {
        log_engine("load_scene: scene {} was already requested this frame; {} is ignored", pending_scene_, index);
        return;
    }
    pending_scene_ = index;
}

void World::load_scene(std::string_view name) {
    const auto it = std::find(scene_names.begin(), scene_names.end(), name);
    if (it == scene_names.end()) {
        log_engine("load_scene: no scene named '{}'", name);
        return;
    }
    load_scene(static_cast<int>(it - scene_names.begin()));
}

void World::perform_scene_load() {
    const int index = pending_scene_;
    pending_scene_ = -1;
    build_scene(index);
}

bool World::load_scene_now(int index) {
    if (index < 0 || index >= static_cast<int>(scene_names.size())) return false;
    if (phase_ != Phase::idle) {
        // Building now would free the component that asked while it runs.
        log_engine("load_scene_now({}) called inside a frame; the scene loads at the end of this frame", index);
        load_scene(index);
        return false;
    }
    pending_scene_ = -1;
    return build_scene(index);
}

void World::unload_scene() {
    for (auto& s : subsystems_) s->scene_unloading(*this);
    scheduler_.on_scene_unload();
    for (SceneObject* r : roots_.snapshot())
        if (!r->keep_across_loads_) request_destroy(*r);
    process_destroy_queue();
    // Delayed destroys belong to their targets: those of kept objects still run,
    // the others read empty and drop out.
}

bool World::build_scene(int index) {
    const std::string file = "scenes/" + std::string(scene_names[static_cast<std::size_t>(index)]) + ".json";
    nlohmann::json doc;
    std::string err;
    if (!read_json_file(config_.content_dir / file, doc, &err)) {
        log_engine("scene {} refused: {}", index, err);
        load_failures_++;
        return false;
    }
    unload_scene();
    if (store_) store_->flush();
    clock_.physics_step = clock_.pending_physics_step = config_.default_physics_step;
    clock_.physics_accumulator = 0;
    active_scene_ = index;
    SceneBuilder builder(*this, file);
    const BuildResult result = builder.build_scene(doc);
    // Field-level errors were reported; the objects keep their defaults.
    clock_.time_since_load = 0;
    ++scenes_loaded_;
    for (auto& s : subsystems_) s->scene_loaded(*this);
    return true;
}

}  // namespace mf
