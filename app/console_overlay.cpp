/*
 * Keeps the text of an in-game console, its log, input line and history, and mirrors it into UI
 * text. set_open() builds the widgets on first use, handle() turns key and text events into edits,
 * and Enter parks the line until take_submitted() hands it to the caller, which returns output
 * through append(). The strings are the real state: refresh() copies them to the widgets and skips
 * widgets that do not exist yet.
 */
#include "app/console_overlay.hpp"

#include <algorithm>
#include <utility>

#include "app/overlay_ui.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/text.hpp"

namespace mf::app {

namespace {

constexpr std::size_t kMaxHistory = 32;

// Drops the last UTF-8 code point, not just its last byte.
void pop_code_point(std::string& s) {
    // Continuation bytes have the form 10xxxxxx, so popping goes on until a byte of another form
    // is gone. For "é" (C3 A9), A9 continues and C3 stops.
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

void ConsoleOverlay::set_open(bool open) {
    open_ = open;
    if (open) build();
    if (SceneObject* root = root_.get()) root->set_active(open);
}

void ConsoleOverlay::build() {
    if (root_) return;
    SceneObject& root = make_overlay_canvas(world_, "DevConsole", 1000);
    SceneObject& panel = make_ui_child(world_, root, "Panel", RectSpec{.anchor_min = {0.f, 0.45f}});
    add_panel(panel, Color{0.02f, 0.03f, 0.02f, 0.82f});
    // Inside full anchors a negative size is an inset: 100 units less height, shifted up 30,
    // leaves 80 below and 20 above, clear of the input line at 10 to 54.
    Text& log = make_text(world_, panel, "Log", RectSpec{.position = {0.f, 30.f}, .size = {-40.f, -100.f}}, 28);
    log.alignment = TextAlignment::lower_left;
    log.wrap = true;  // the `player` report is one long JSON line
    log.color = Color{0.80f, 0.86f, 0.76f, 1.f};
    Text& line = make_text(world_, panel, "Input",
                           RectSpec{.anchor_max = {1.f, 0.f}, .pivot = {0.5f, 0.f}, .position = {0.f, 10.f},
                                    .size = {-40.f, 44.f}},
                           30);
    line.alignment = TextAlignment::middle_left;
    line.color = Color{1.f, 0.85f, 0.35f, 1.f};
    root_ = root.handle();
    log_ = Handle<Text>(log);
    line_ = Handle<Text>(line);
    refresh();
}

bool ConsoleOverlay::handle(const InputEvent& e) {
    if (!open_) return false;
    using K = InputEvent::Kind;
    if (e.kind == K::text) {
        // The console key's own character must not land in the line.
        if (e.text != "`" && e.text != "~") input_ += e.text;
        refresh();
        return true;
    }
    if (e.kind == K::key_up) return true;
    if (e.kind != K::key_down) return false;
    switch (e.key) {
        case KeyCode::escape:
        case KeyCode::backquote:
            // The key press that opened the console may still repeat; reacting to repeats would
            // shut it again.
            if (!e.repeat) set_open(false);
            break;
        case KeyCode::enter:
            if (!input_.empty()) {
                history_.push_front(input_);
                if (history_.size() > kMaxHistory) history_.pop_back();
            }
            // An empty line is submitted too, only kept out of the history. The moved-from string
            // has no specified content, hence the clear().
            submitted_ = std::move(input_);
            input_.clear();
            history_pos_ = -1;
            break;
        case KeyCode::backspace: pop_code_point(input_); break;
        case KeyCode::up: recall(1); break;
        case KeyCode::down: recall(-1); break;
        default: break;
    }
    refresh();
    return true;
}

void ConsoleOverlay::recall(int step) {
    const int n = static_cast<int>(history_.size());
    // Index 0 is the newest line and -1 the blank line below it. With no history both limits are
    // -1, so the index stays there.
    history_pos_ = std::clamp(history_pos_ + step, -1, n - 1);
    input_ = history_pos_ < 0 ? std::string{} : history_[static_cast<std::size_t>(history_pos_)];
}

std::optional<std::string> ConsoleOverlay::take_submitted() { return std::exchange(submitted_, std::nullopt); }

void ConsoleOverlay::append(std::string_view text) {
    // A final newline adds no blank line: "a\nb\n" gives just a and b.
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines_.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    while (lines_.size() > kMaxLines) lines_.pop_front();
    refresh();
}

void ConsoleOverlay::refresh() {
    if (Text* log = log_.get()) {
        std::string all;
        for (const std::string& l : lines_) all += l + '\n';
        if (!all.empty()) all.pop_back();
        log->text = std::move(all);
    }
    if (Text* line = line_.get()) line->text = "> " + input_ + "_";
}

}  // namespace mf::app
