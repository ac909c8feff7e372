// Spawns without a shell and drains both output pipes, so a chatty child never blocks.
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

// Runs a child program to its end and returns its exit status with everything it printed.
// run_process opens two pipes, spawns the child with their write ends as stdout and stderr, and
// closes its own copies of those ends. drain then reads until both pipes end, and only after that
// is the child reaped, since waiting first could deadlock on a full pipe.
extern char** environ;

namespace mf::test {

namespace {

// Owns a file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes the descriptor held so far and leaves the source at -1, so each descriptor has one
    // owner and is closed once.
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
    bool open() {
        int fds[2];
        // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies at 1 and 2
        // lack the flag and survive.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = Fd(fds[0]);
        write = Fd(fds[1]);
        return true;
    }
};

// Reads both pipes to their end, whichever has data, so neither can fill up.
void drain(Fd& out_fd, Fd& err_fd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds{pollfd{out_fd.get(), POLLIN, 0}, pollfd{err_fd.get(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A closed pipe with nothing left may report POLLHUP without POLLIN; it must still be
            // read to get the 0 that retires it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                fds[i].fd = -1;  // poll skips negative descriptors
                --open;
            }
        }
    }
}

// The test's environment with `overrides` put in place of same-named entries.
std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
    // An entry without '=' counts as all name, because substr clamps npos to the end.
    const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        // With the override "LANG=C", an inherited "LANG=en" is dropped here and "LANG=C" is
        // appended below.
        for (const std::string& o : overrides) replaced = replaced || name_of(o) == name_of(entry);
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    ProcessResult result;
    Pipe out, err;
    if (argv.empty() || !out.open() || !err.open()) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // envp only points into these strings, so they must stay alive and unchanged until the spawn
    // returns.
    std::vector<std::string> env_strings = child_environment(env);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end, the pipe never reports its end and drain would wait
    // forever.
    out.write.reset();
    err.write.reset();
    if (spawned != 0) return result;
    drain(out.read, err.read, result.out, result.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal keeps -1, yet its output is still returned.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    return result;
}

}  // namespace mf::test
