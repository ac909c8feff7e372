// Reading one file of the content tree, checked before a byte is read.
#include "engine/scene/content_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/error.hpp"

namespace mf {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string system_message(int err) { return std::generic_category().message(err); }

}  // namespace

bool read_content_file(const std::filesystem::path& file, std::string& out, std::string* error, std::size_t max_bytes) {
    // Non-blocking so that opening a FIFO returns at once; it is refused just below.
    Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) {
        set_error(error, fmt::format("{}: cannot be opened: {}", file.string(), system_message(errno)));
        return false;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        set_error(error, fmt::format("{}: cannot be read: {}", file.string(), system_message(errno)));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        set_error(error, fmt::format("{}: not a regular file", file.string()));
        return false;
    }
    const auto too_big = [&] {
        set_error(error, fmt::format("{}: larger than {} MiB; refused", file.string(), max_bytes >> 20));
        return false;
    };
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) return too_big();
    out.clear();
    out.reserve(static_cast<std::size_t>(st.st_size));
    // The size may change while reading (a file still being written): stop at the limit either way.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            set_error(error, fmt::format("{}: cannot be read: {}", file.string(), system_message(errno)));
            return false;
        }
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) return too_big();
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

bool read_json_file(const std::filesystem::path& file, nlohmann::json& out, std::string* error) {
    std::string text;
    if (!read_content_file(file, text, error)) return false;
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors and numbers no double holds (1e400) alike: the file is not usable JSON.
        set_error(error, file.string() + ": not valid JSON: " + e.what());
        return false;
    }
    return true;
}

}  // namespace mf
