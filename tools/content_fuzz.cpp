// Breaks content files in seeded ways and loads them through the real loaders,
// many more times than the test suite does. Build the asan preset and run:
//     content_fuzz --seed 7 --iterations 50 [--only scenes|models|clips|materials|textures|sounds]
// Prints each problem with the seed and mutation that reproduce it; exit 1
// when there was one. A crash or sanitizer report stops the run itself.
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "tools/content_fuzz_checks.hpp"

namespace {

namespace fs = std::filesystem;
using namespace mf::fuzz;

// Damages content files, feeds them to the loaders and counts what the checks find wrong. For each
// seed, main calls the methods of a single Hunt, one per kind of content. Each method takes
// damaged copies of a file, writes them under a scratch directory of this process, runs the
// matching check and hands the findings to report. The content directory is only read. The problem
// count runs over all seeds and decides the exit code.
struct Played {
    const char* file;
    const char* script;
};
// Each script has to make the session load its file: when the damage must be noticed, check_played
// wants a log or error line with that file's name, so a script that never reached the file would
// be reported as a problem.
constexpr Played kPlayed[] = {
    {"scenes/mission.json", "mission 1; frames 3"},
    {"scenes/menu.json", "scene 1; frames 3"},
    {"templates/player/player.json", "mission 1; frames 3"},
    {"templates/levels/proving_ground.json", "mission 1; level proving_ground; frames 3"},
    {"templates/levels/level_01.json", "mission 1; level level_01; frames 3"},
    {"templates/props/crate.json", "mission 1; level proving_ground; spawn templates/props/crate.json 4 3 -2; frames 10"},
    {"templates/test/walker.json", "mission 1; level proving_ground; spawn templates/test/walker.json 0 0 5; frames 5"},
    {"templates/player/health_text.json", "mission 1; frames 3"},
    {"templates/player/crosshair.json", "mission 1; frames 3"},
    {"templates/player/hitmarker.json", "mission 1; frames 3"},
    {"templates/player/pain_fade.json", "mission 1; damage 10; frames 3"},
};

class Hunt {
public:
    Hunt(fs::path content, fs::path scratch, std::size_t per_file)
        : content_(std::move(content)), scratch_(std::move(scratch)), per_file_(per_file) {}

    int problems() const { return problems_; }

    // One line and one count per finding, so a mutation with two findings adds two. To repeat a
    // line, run its seed with the same --per-file, because that number also steers which paths and
    // damages are picked.
    void report(std::uint64_t seed, const fs::path& file, const Mutation& m, const std::vector<std::string>& found) {
        for (const std::string& p : found) {
            std::cout << "seed " << seed << ": " << file.filename().string() << ": " << m.describe() << ": " << p << '\n';
            ++problems_;
        }
    }

    void scenes(std::uint64_t seed) {
        const fs::path copy = scratch_ / "content";
        // Copied on the first seed and reused by later ones, which works because every damaged
        // file is put back below. Sounds are left out of the copy.
        if (!fs::exists(copy)) {
            fs::create_directories(copy);
            for (const auto& e : fs::directory_iterator(content_))
                if (e.path().filename() != "sounds")
                    fs::copy(e.path(), copy / e.path().filename(), fs::copy_options::recursive);
        }
        for (const Played& p : kPlayed) {
            const std::string original = read_text(copy / p.file);
            for (const Damaged& d : damaged_copies(content_ / p.file, seed, per_file_)) {
                write_text(copy / p.file, d.text);
                report(seed, p.file, d.mutation, check_played(copy, p.file, p.script, d.mutation));
            }
            // Without this the next entry's session would run on content that is still broken, and
            // its findings would be blamed on the wrong file.
            write_text(copy / p.file, original);
        }
    }

    void models(std::uint64_t seed) {
        for (const fs::path& file : json_files(content_ / "models")) {
            // Decided from the undamaged text, so a copy whose bones were removed or cut off still
            // goes to the skinned loader.
            const bool skinned = read_text(file).find("\"bones\"") != std::string::npos;
            for (const Damaged& d : damaged_copies(file, seed, per_file_)) {
                // The check looks for this relative path in the loader's error, and the seed and
                // serial keep it unique in the process, as in models/crate.s7.0.json.
                const std::string rel = "models/" + file.stem().string() + ".s" + std::to_string(seed) + "." +
                                        std::to_string(serial_++) + ".json";
                write_text(scratch_ / rel, d.text);
                report(seed, file, d.mutation, check_model(scratch_, rel, skinned));
            }
        }
    }

    void clips(std::uint64_t seed) {
        mf::ClipLibrary library(scratch_);
        for (const fs::path& file : json_files(content_ / "animations")) {
            for (const Damaged& d : damaged_copies(file, seed, per_file_)) {
                const std::string rel = "animations/" + file.stem().string() + "." + std::to_string(serial_++) + ".json";
                write_text(scratch_ / rel, d.text);
                report(seed, file, d.mutation, check_clip(library, rel));
            }
        }
    }

    void materials(std::uint64_t seed) {
        for (const fs::path& file : json_files(content_ / "materials")) {
            for (const Damaged& d : damaged_copies(file, seed, per_file_)) {
                // The loader takes a whole directory, so each copy sits alone in its own. It keeps
                // its original file name, which the check expects in messages and uses to look up
                // the material.
                const fs::path dir = scratch_ / ("materials" + std::to_string(serial_++));
                write_text(dir / file.filename(), d.text);
                report(seed, file, d.mutation, check_material(dir, file.filename().string(), d.mutation));
                fs::remove_all(dir);
            }
        }
    }

    void textures(std::uint64_t seed) {
        for (const fs::path& file : json_files(content_ / "textures")) {
            for (const Damaged& d : damaged_copies(file, seed, per_file_)) {
                const fs::path dir = scratch_ / ("textures" + std::to_string(serial_++));
                write_text(dir / file.filename(), d.text);
                report(seed, file, d.mutation, check_texture(dir, file.filename().string(), d.mutation));
                fs::remove_all(dir);
            }
        }
    }

    void sounds(std::uint64_t seed) {
        for (const fs::path& file : json_files(content_ / "sounds")) {
            for (const Damaged& d : damaged_copies(file, seed, per_file_)) {
                // Alone in its folder, so the result of load_folder speaks for this one file.
                const fs::path dir = scratch_ / ("sounds" + std::to_string(serial_++));
                write_text(dir / file.filename(), d.text);
                report(seed, file, d.mutation, check_sounds(dir, file.filename().string(), d.mutation));
                fs::remove_all(dir);
            }
        }
    }

private:
    fs::path content_, scratch_;
    std::size_t per_file_;
    int problems_ = 0;
    // Never reset, so file and directory names do not repeat between seeds.
    int serial_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"content_fuzz: damaged content through the real loaders"};
    std::uint64_t seed = 1;
    std::uint64_t iterations = 10;
    // An upper bound. With 25, up to 24 distinct values are damaged and one copy is truncated; a
    // small file yields fewer.
    std::size_t per_file = 25;
    std::string only;
    fs::path content = MF_CONTENT_DIR;
    cli.add_option("--seed", seed, "first seed");
    cli.add_option("--iterations", iterations, "seeds to run, from --seed on");
    cli.add_option("--per-file", per_file, "damaged copies per file and seed");
    // A misspelt kind is refused here; otherwise no hunt would run and the exit code would report
    // success.
    cli.add_option("--only", only, "scenes, models, clips, materials, textures or sounds")
        ->check(CLI::IsMember({"scenes", "models", "clips", "materials", "textures", "sounds"}));
    cli.add_option("--content-dir", content, "the content to damage (never written)");
    CLI11_PARSE(cli, argc, argv);

    // The process id keeps parallel runs apart; leftovers under a reused id are cleared first.
    const fs::path scratch = fs::temp_directory_path() / ("content_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const QuietEngine quiet;
    Hunt hunt(content, scratch, per_file);
    // Seed 7 with 50 iterations runs seeds 7 to 56.
    for (std::uint64_t s = seed; s < seed + iterations; ++s) {
        if (only.empty() || only == "models") hunt.models(s);
        if (only.empty() || only == "clips") hunt.clips(s);
        if (only.empty() || only == "materials") hunt.materials(s);
        if (only.empty() || only == "textures") hunt.textures(s);
        if (only.empty() || only == "sounds") hunt.sounds(s);
        if (only.empty() || only == "scenes") hunt.scenes(s);
        // Progress goes to stderr, so stdout holds just the problems.
        std::cerr << "seed " << s << " done, " << hunt.problems() << " problems so far\n";
    }
    // With an error code, a failed cleanup does not throw and the exit code still reflects the
    // hunt.
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return hunt.problems() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
