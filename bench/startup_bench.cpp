// Cold start of the game executable to the first frame of the menu scene,
// headless: the splash scene loads the menu in its first frame, so two frames
// reach the menu.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A fresh, uniquely named directory removed on scope exit.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "mf_bench_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    fs::path path_;
};

// posix_spawn file actions released on every path out.
class SpawnActions {
public:
    SpawnActions() {
        ::posix_spawn_file_actions_init(&actions_);
        // The game's output is not part of the measurement.
        ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Runs the game to the menu; returns its exit status, or -1 when it did not run.
int run_to_menu(const SpawnActions& actions, const fs::path& profile_dir) {
    std::vector<std::string> args{MF_MARROWFALL_EXE, "--headless", "--profile-dir", profile_dir.string(), "--frames",
                                  "2"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, MF_MARROWFALL_EXE, actions.get(), nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A first run: the profile directory is empty, so the store is created.
void BM_ColdStartFirstRun(benchmark::State& state) {
    const SpawnActions actions;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<TempDir>();
        state.ResumeTiming();
        const int rc = dir->ok() ? run_to_menu(actions, dir->path()) : -1;
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
        if (rc != 0) {
            state.SkipWithError("the game did not reach the menu cleanly");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColdStartFirstRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// A returning player: the profile written by an earlier run is opened.
void BM_ColdStartReturning(benchmark::State& state) {
    const SpawnActions actions;
    const TempDir dir;
    if (!dir.ok() || run_to_menu(actions, dir.path()) != 0) {
        state.SkipWithError("the game did not reach the menu cleanly");
        return;
    }
    for (auto _ : state) {
        if (run_to_menu(actions, dir.path()) != 0) {
            state.SkipWithError("the game did not reach the menu cleanly");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ColdStartReturning)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
