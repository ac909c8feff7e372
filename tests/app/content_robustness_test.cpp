// Damaged content never crashes the game: every real content file is broken
// in a fixed, seeded set of ways (wrong types, absurd numbers, missing keys,
// cut-off text) and loaded through its real loader. A refusal or a fallback
// must say which file it is about; what a loader accepts must stay sane.
// tools/content_fuzz runs the same checks with any seed for longer hunts.
#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "tools/content_fuzz_checks.hpp"

namespace {

namespace fs = std::filesystem;
namespace fuzz = mf::fuzz;

const fs::path kContent = MF_CONTENT_DIR;
constexpr std::uint64_t kSeed = 20261223;
constexpr std::size_t kPerFile = 25;

void expect_none(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

// ---- Scenes and templates, played ------------------------------------------

struct PlayedFile {
    const char* name;    // test name
    const char* file;    // content-relative
    const char* script;  // console script that loads and runs it
    std::size_t count;   // damaged copies; each is a whole session
};

class PlayedContent : public ::testing::TestWithParam<PlayedFile> {
protected:
    // One copy of the content for the whole table, without the sounds (their
    // synthesis would dominate every session); each case restores its file.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<mf::test::TempDir>("robust_content");
        for (const auto& e : fs::directory_iterator(kContent))
            if (e.path().filename() != "sounds")
                fs::copy(e.path(), dir_->path() / e.path().filename(), fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static inline std::unique_ptr<mf::test::TempDir> dir_;
};

TEST_P(PlayedContent, DamagedFileNeitherCrashesNorPassesSilently) {
    const PlayedFile& f = GetParam();
    const fuzz::QuietEngine quiet;
    const std::string original = fuzz::read_text(dir_->path() / f.file);
    expect_none(fuzz::check_played_clean(dir_->path(), f.file, f.script));
    for (const fuzz::Damaged& d : fuzz::damaged_copies(kContent / f.file, kSeed, f.count)) {
        SCOPED_TRACE(d.mutation.describe());
        dir_->write(f.file, d.text);
        expect_none(fuzz::check_played(dir_->path(), f.file, f.script, d.mutation));
    }
    dir_->write(f.file, original);
}

INSTANTIATE_TEST_SUITE_P(
    Robustness, PlayedContent,
    ::testing::Values(PlayedFile{"Mission", "scenes/mission.json", "mission 1; frames 3", 20},
                      PlayedFile{"Menu", "scenes/menu.json", "scene 1; frames 3", 25},
                      PlayedFile{"Player", "templates/player/player.json", "mission 1; frames 3", 20},
                      PlayedFile{"ProvingGround", "templates/levels/proving_ground.json",
                                 "mission 1; level proving_ground; frames 3", 20},
                      PlayedFile{"Crate", "templates/props/crate.json",
                                 "mission 1; level proving_ground; spawn templates/props/crate.json 4 3 -2; frames 10",
                                 8}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Loaders called directly -------------------------------------------------

TEST(ContentRobustness, DamagedModelsAreRefusedByNameOrBuildFiniteMeshes) {
    const fuzz::QuietEngine quiet;
    const mf::test::TempDir dir("robust_models");
    for (const fs::path& file : fuzz::json_files(kContent / "models")) {
        const bool skinned = fuzz::read_text(file).find("\"bones\"") != std::string::npos;
        int n = 0;
        for (const fuzz::Damaged& d : fuzz::damaged_copies(file, kSeed, kPerFile)) {
            SCOPED_TRACE(file.filename().string() + ": " + d.mutation.describe());
            // A fresh name per copy: model files are kept for the process.
            const std::string rel = "models/" + file.stem().string() + ".damaged" + std::to_string(n++) + ".json";
            dir.write(rel, d.text);
            expect_none(fuzz::check_model(dir.path(), rel, skinned));
        }
    }
}

TEST(ContentRobustness, DamagedClipsAreRefusedByNameOrSampleFinite) {
    const fuzz::QuietEngine quiet;
    const mf::test::TempDir dir("robust_clips");
    mf::ClipLibrary library(dir.path());
    for (const fs::path& file : fuzz::json_files(kContent / "animations")) {
        int n = 0;
        for (const fuzz::Damaged& d : fuzz::damaged_copies(file, kSeed, kPerFile)) {
            SCOPED_TRACE(file.filename().string() + ": " + d.mutation.describe());
            const std::string rel = "animations/" + file.stem().string() + ".damaged" + std::to_string(n++) + ".json";
            dir.write(rel, d.text);
            expect_none(fuzz::check_clip(library, rel));
        }
    }
}

TEST(ContentRobustness, DamagedMaterialsAreReportedByName) {
    const fuzz::QuietEngine quiet;
    for (const fs::path& file : fuzz::json_files(kContent / "materials")) {
        for (const fuzz::Damaged& d : fuzz::damaged_copies(file, kSeed, kPerFile)) {
            SCOPED_TRACE(file.filename().string() + ": " + d.mutation.describe());
            const mf::test::TempDir dir("robust_materials");
            dir.write(file.filename(), d.text);
            expect_none(fuzz::check_material(dir.path(), file.filename().string(), d.mutation));
        }
    }
}

TEST(ContentRobustness, DamagedTextureRecipesAreRefusedByName) {
    for (const fs::path& file : fuzz::json_files(kContent / "textures")) {
        for (const fuzz::Damaged& d : fuzz::damaged_copies(file, kSeed, kPerFile)) {
            SCOPED_TRACE(file.filename().string() + ": " + d.mutation.describe());
            const mf::test::TempDir dir("robust_textures");
            dir.write(file.filename(), d.text);
            expect_none(fuzz::check_texture(dir.path(), file.filename().string(), d.mutation));
        }
    }
}

TEST(ContentRobustness, DamagedSoundRecipesAreRefusedByName) {
    const fuzz::QuietEngine quiet;
    for (const fs::path& file : fuzz::json_files(kContent / "sounds")) {
        for (const fuzz::Damaged& d : fuzz::damaged_copies(file, kSeed, kPerFile)) {
            SCOPED_TRACE(file.filename().string() + ": " + d.mutation.describe());
            const mf::test::TempDir dir("robust_sounds");
            dir.write(file.filename(), d.text);
            expect_none(fuzz::check_sounds(dir.path(), file.filename().string(), d.mutation));
        }
    }
}

}  // namespace
