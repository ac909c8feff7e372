#pragma once
// The developer console inside the window: a log and an input line on their
// own canvas. It only collects the line; the game loop runs it between frames
// because commands such as `frames` step the world themselves.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.hpp"
#include "engine/input/input_event.hpp"

namespace mf {
class SceneObject;
class Text;
class World;
}  // namespace mf

namespace mf::app {

class ConsoleOverlay {
public:
    static constexpr std::size_t kMaxLines = 18;

    explicit ConsoleOverlay(World& world) : world_(world) {}

    bool is_open() const { return open_; }
    void set_open(bool open);

    // Keys and text while open; true when the event was the console's.
    bool handle(const InputEvent& e);
    // The line Enter submitted since the last call.
    std::optional<std::string> take_submitted();
    // Output of a command, split into lines.
    void append(std::string_view text);

    const std::deque<std::string>& lines() const { return lines_; }
    const std::string& input() const { return input_; }

private:
    void build();
    void refresh();
    void recall(int step);

    World& world_;
    Handle<SceneObject> root_;
    Handle<Text> log_;
    Handle<Text> line_;
    std::deque<std::string> lines_;
    std::deque<std::string> history_;
    std::string input_;
    std::optional<std::string> submitted_;
    int history_pos_ = -1;
    bool open_ = false;
};

}  // namespace mf::app
