#pragma once
// Loads one damaged content file through its real loader and says what went
// wrong, if anything: a refusal or fallback that does not name the file, or
// an accepted value that leaves something non-finite behind. Crashes and
// sanitizer reports speak for themselves. Shared by the robustness test and
// the content_fuzz tool.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "engine/animation/clip_library.hpp"
#include "engine/audio/audio_clips.hpp"
#include "engine/console/console.hpp"
#include "engine/base/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/composed_model.hpp"
#include "engine/render/material_library.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/render/texture.hpp"
#include "game/profile/PlayerPref.hpp"
#include "tools/content_fuzz_mutations.hpp"

namespace mf::fuzz {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_text(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

struct Damaged {
    Mutation mutation;
    std::string text;
};

// `count` damaged copies of the file; the seed is mixed with the file name so
// each file gets its own choice of paths.
inline std::vector<Damaged> damaged_copies(const fs::path& file, std::uint64_t seed, std::size_t count) {
    const std::string text = read_text(file);
    const auto doc = Doc::parse(text);
    std::vector<Damaged> out;
    const std::uint64_t mixed = seed ^ (std::hash<std::string>{}(file.filename().string()) * 0x9E3779B97F4A7C15ull);
    for (const Mutation& m : pick_mutations(doc, text, mixed, count)) out.push_back({m, apply(doc, text, m)});
    return out;
}

inline std::vector<fs::path> json_files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline bool any_names(const std::vector<std::string>& lines, std::string_view needle) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A field named like a layer mask takes a number or a list of layers.
inline bool is_mask_field(const std::string& pointer) {
    std::string last = pointer.substr(pointer.rfind('/') + 1);
    std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return std::tolower(c); });
    return last.find("mask") != std::string::npos;
}

// A wrong type or cut-off text must be noticed; a changed number or a missing
// optional key may be accepted. Some type changes are valid data: null in
// place of a path clears an asset, template or object reference, and a layer
// mask may be a number or a list of layers.
inline bool must_be_noticed(const Mutation& m) {
    if (m.damage == Damage::truncate) return true;
    if (m.damage == Damage::null_value && m.original_type == Doc::value_t::string) return false;
    if (is_mask_field(m.pointer))
        return m.damage == Damage::null_value || m.damage == Damage::string_value ||
               m.damage == Damage::nan_string || m.damage == Damage::empty_object;
    return m.changes_type();
}

// Keeps output readable: the expected diagnostics go to captures, not stderr.
class QuietEngine {
public:
    QuietEngine() { Log::instance().set_diagnostics_to_stderr(false); }
    ~QuietEngine() { Log::instance().set_diagnostics_to_stderr(true); }
    QuietEngine(const QuietEngine&) = delete;
    QuietEngine& operator=(const QuietEngine&) = delete;
};

// ---- Scenes and templates: a whole session runs them ------------------------

inline void collect_bad_positions(const SceneObject& o, std::vector<std::string>& out) {
    if (!finite(o.transform().position())) out.push_back(o.path() + " ended up at a non-finite position");
    for (const SceneObject* c : o.children()) collect_bad_positions(*c, out);
}

struct PlayRun {
    bool script_ok = false;
    std::vector<std::string> lines;  // log lines and the session's error output
    std::vector<std::string> problems;
};

// Runs `script` in a fresh session on `content`.
inline PlayRun play(const fs::path& content, std::string_view script) {
    PlayRun run;
    Log::instance().reset_once_keys();
    LogCapture capture;
    std::ostringstream out, err;
    {
        game::PlayerPref::reset_for_tests();
        app::Options o;
        o.memory_profile = true;
        o.content_dir = content;
        app::Session session(o, out, err);
        // A broken scene may well make the script fail; it must not crash.
        run.script_ok = session.console().execute_script(script, out, err);
        for (const SceneObject* root : session.world().roots()) collect_bad_positions(*root, run.problems);
    }
    run.lines = capture.lines();
    std::istringstream errs(err.str());
    for (std::string line; std::getline(errs, line);) run.lines.push_back(line);
    return run;
}

// The undamaged file plays without a word about it, so the checks below see
// only what the damage caused.
inline std::vector<std::string> check_played_clean(const fs::path& content, std::string_view rel,
                                                   std::string_view script) {
    PlayRun run = play(content, script);
    const std::string name = fs::path(std::string(rel)).filename().string();
    if (!run.script_ok) run.problems.push_back(std::string("the undamaged content fails: ") + std::string(script));
    for (const std::string& l : run.lines)
        if (l.find(name) != std::string::npos) run.problems.push_back("the undamaged content complains: " + l);
    return run.problems;
}

// `content` is a writable copy of the content directory where `rel` already
// holds the damaged text; `script` loads and runs it.
inline std::vector<std::string> check_played(const fs::path& content, std::string_view rel, std::string_view script,
                                             const Mutation& m) {
    PlayRun run = play(content, script);
    const std::string name = fs::path(std::string(rel)).filename().string();
    if (must_be_noticed(m) && !any_names(run.lines, name)) run.problems.push_back("no message names " + name);
    return run.problems;
}

// ---- Loaders called directly ---------------------------------------------------

// `rel` under `dir` holds the damaged model; model files are kept for the
// process, so each copy needs a fresh name.
inline std::vector<std::string> check_model(const fs::path& dir, const std::string& rel, bool skinned) {
    std::vector<std::string> problems;
    std::string error;
    if (skinned) {
        const auto def = load_skinned_model(dir, rel, &error);
        if (!def) {
            if (error.find(rel) == std::string::npos) problems.push_back("refused without naming the file: " + error);
            return problems;
        }
        const auto mesh = build_skinned_mesh(*def);
        std::vector<MeshVertex> posed;
        skin_vertices(*mesh, mesh->bind_poses, posed);
        if (posed.empty()) problems.push_back("accepted, but the mesh is empty");
        if (!std::all_of(posed.begin(), posed.end(), [](const MeshVertex& v) { return finite(v.position); }))
            problems.push_back("accepted, but posed vertices are not finite");
        return problems;
    }
    const auto def = load_model(dir, rel, &error);
    if (!def) {
        if (error.find(rel) == std::string::npos) problems.push_back("refused without naming the file: " + error);
        return problems;
    }
    for (const ModelPartDef& p : def->parts) {
        if (!finite(p.position) || !finite(p.rotation) || !finite(p.size))
            problems.push_back("accepted part " + p.name + " with non-finite numbers");
        if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0))
            problems.push_back("accepted part " + p.name + " with a size that is not positive");
    }
    return problems;
}

inline std::vector<std::string> check_clip(ClipLibrary& library, const std::string& rel) {
    std::vector<std::string> problems;
    std::string error;
    const auto clip = library.clip(rel, &error);
    if (!clip) {
        if (error.find(rel) == std::string::npos) problems.push_back("refused without naming the file: " + error);
        return problems;
    }
    if (!(std::isfinite(clip->length) && clip->length > 0)) problems.push_back("accepted a length that is not positive");
    for (const Curve& c : clip->curves)
        for (const float t : {0.f, clip->length * 0.37f, clip->length})
            if (!std::isfinite(c.sample(t))) problems.push_back("curve on " + c.path + " samples non-finite");
    return problems;
}

// `dir` holds only the damaged material file `name`.
inline std::vector<std::string> check_material(const fs::path& dir, const std::string& name, const Mutation& m) {
    std::vector<std::string> problems;
    MaterialLibrary library;
    std::string error;
    const int loaded = library.load_dir(dir.string(), &error);
    if ((loaded == 0 || must_be_noticed(m)) && error.find(name) == std::string::npos)
        problems.push_back("no message names " + name + (error.empty() ? "" : ": " + error));
    if (loaded == 1) {
        const Material& mat = library.get(fs::path(name).stem().string());
        for (const Color c : {mat.color(), mat.tint()})
            if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
                problems.push_back("accepted a non-finite colour");
        if (!std::isfinite(mat.glow())) problems.push_back("accepted a non-finite number");
    }
    return problems;
}

// `dir` holds only the damaged texture recipe `name`.
inline std::vector<std::string> check_texture(const fs::path& dir, const std::string& name, const Mutation& m) {
    std::vector<std::string> problems;
    TextureLibrary library;
    std::string error;
    // A quarter of the size: the painters are not what is being tested.
    const int made = library.load_recipes(dir.string(), 0.25f, &error);
    if (made == 0 && error.find(name) == std::string::npos)
        problems.push_back("refused without naming the file: " + error);
    else if (made == 1 && must_be_noticed(m))
        problems.push_back("accepted without a word");
    return problems;
}

// `dir` holds only the damaged sound file `name`.
inline std::vector<std::string> check_sounds(const fs::path& dir, const std::string& name, const Mutation& m) {
    std::vector<std::string> problems;
    AudioClips clips;
    std::string error;
    if (!clips.load_folder(dir, &error)) {
        if (error.find(name) == std::string::npos) problems.push_back("refused without naming the file: " + error);
    } else if (must_be_noticed(m)) {
        problems.push_back("accepted without a word");
    }
    return problems;
}

}  // namespace mf::fuzz
