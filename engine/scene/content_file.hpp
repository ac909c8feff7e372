#pragma once
// Reading one file of the content tree: only a regular file of bounded size,
// so a link to a device, a FIFO or a huge file in a content folder is refused
// with a message instead of hanging the game or filling its memory.
#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace mf {

// Scenes, templates and recipes are text a person edits; far past this is a mistake or an attack.
inline constexpr std::size_t kMaxContentTextBytes = std::size_t{16} << 20;
// Sounds and fonts.
inline constexpr std::size_t kMaxContentBinaryBytes = std::size_t{64} << 20;

// The whole file into out; false with a message naming the file otherwise.
bool read_content_file(const std::filesystem::path& file, std::string& out, std::string* error,
                       std::size_t max_bytes = kMaxContentTextBytes);

// Reads and parses a whole JSON content file; false with a message naming the file on failure.
bool read_json_file(const std::filesystem::path& file, nlohmann::json& out, std::string* error);

}  // namespace mf
