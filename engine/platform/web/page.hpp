#pragma once
// The browser page around the game (WebAssembly build only): its size, pixel
// ratio and safe-area insets, its visibility, the persistent profile folder on
// IndexedDB and the page's title. Everything here is asynchronous on the page's
// side; these calls only start things and read back their state.
#include <string>

namespace mf::web {

struct PageMetrics {
    double css_width = 0;   // the canvas in CSS pixels
    double css_height = 0;
    double pixel_ratio = 1;  // window.devicePixelRatio
    // CSS env(safe-area-inset-*): the notch and the rounded corners.
    double inset_left = 0, inset_top = 0, inset_right = 0, inset_bottom = 0;
    bool hidden = false;  // document.visibilityState is "hidden"
};

PageMetrics page_metrics();
// Sets the canvas's drawing buffer in device pixels (its CSS size stays the page's).
void set_canvas_pixels(int width, int height);
void set_page_title(const std::string& title);
// A performance.mark() on the page's timeline (read by the benchmarks).
void mark_timeline(const std::string& name);
// One line in the page's notice bar (storage refused, a lost GL context, ...).
void show_notice(const std::string& text);
// The value of ?name=... in the page's address, empty when absent.
std::string page_parameter(const std::string& name);
// True when the page's main pointer is a finger (a phone or a tablet).
bool coarse_pointer();
// True while the canvas holds the pointer lock.
bool pointer_locked();
// Suspends the page's Web Audio contexts while it is hidden and resumes them
// when it shows again (once a tap has unlocked sound).
void install_audio_pause();

// Calls `check` every interval_ms while the page is visible. A browser that
// runs timers but withholds animation frames (a headless one on a virtual
// clock) still advances the game through it; `check` decides whether a frame
// is overdue.
void every_while_visible(void (*check)(), int interval_ms);

enum class StorageState { loading, ready, refused };

// Mounts IndexedDB at `dir` and starts reading it back. The folder is flushed
// to IndexedDB at once when the page is hidden or closed; flush_storage asks
// for one more (a flush already running is followed by another).
void open_storage(const std::string& dir);
StorageState storage_state(std::string* reason);
void flush_storage();
bool storage_flushing();
// Flushes that failed so far, with the last failure's reason.
int storage_failures(std::string* reason);

}  // namespace mf::web
