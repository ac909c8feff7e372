// The browser page around the game: JavaScript glue behind plain C++ calls.
#include "engine/platform/web/page.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cerrno>
#include <vector>

namespace {

// Strings come back through a caller's buffer: the length is returned, and a
// second call with a larger buffer gets the rest.
EM_JS(int, js_page_parameter, (const char* name, char* out, int size), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
    stringToUTF8(value, out, size);
    return lengthBytesUTF8(value);
});

// Fills eight doubles in the order page_metrics() reads them; a new value needs a larger array
// there too. `out` is a byte address, and shifting it by 3 gives the index among 8-byte doubles:
// 4096 becomes 512.
EM_JS(void, js_page_metrics, (double* out), {
    const canvas = Module["canvas"];
    const rect = canvas.getBoundingClientRect();
    let probe = Module["mfInsetProbe"];
    if (!probe) {
        // env() only resolves inside CSS: a hidden element carries the insets as its padding.
        probe = document.createElement("div");
        probe.style.cssText = "position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;" +
            "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) " +
            "env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)";
        // The probe has to be in the document before its computed style holds usable padding;
        // otherwise px() would turn the missing values into 0.
        document.body.appendChild(probe);
        // Kept on Module so that later calls reuse this element instead of adding another.
        Module["mfInsetProbe"] = probe;
    }
    const style = getComputedStyle(probe);
    const px = function(v) { return parseFloat(v) || 0; };
    const values = [rect.width, rect.height, window.devicePixelRatio || 1, px(style.paddingLeft),
                    px(style.paddingTop), px(style.paddingRight), px(style.paddingBottom),
                    document.visibilityState === "hidden" ? 1 : 0];
    for (let i = 0; i < values.length; ++i) HEAPF64[(out >> 3) + i] = values[i];
});

EM_JS(void, js_set_title, (const char* text), { document.title = UTF8ToString(text); });

EM_JS(void, js_mark_timeline, (const char* name), { performance.mark(UTF8ToString(name)); });

// Falls back to the console when the page has not supplied a showNotice function.
EM_JS(void, js_show_notice, (const char* text), {
    const line = UTF8ToString(text);
    if (Module["showNotice"]) Module["showNotice"](line);
    else console.warn(line);
});

EM_JS(int, js_coarse_pointer, (), { return window.matchMedia("(pointer: coarse)").matches ? 1 : 0; });

EM_JS(int, js_pointer_locked, (), { return document.pointerLockElement === Module["canvas"] ? 1 : 0; });

EM_JS(void, js_install_audio_pause, (), {
    const each = function(fn) {
        // The contexts are looked up on each call, so ones opened after installation are reached
        // too.
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (const id in AL.contexts) {
            const ctx = AL.contexts[id];
            if (ctx && ctx.audioCtx) fn(ctx.audioCtx);
        }
    };
    // Browsers keep sound locked until a gesture; the page's start button calls this.
    Module["resumeAudio"] = function() {
        // Remembered so that the visibility listener below does not try to resume sound that no
        // gesture has unlocked yet.
        Module["mfAudioUnlocked"] = true;
        each(function(a) { a.resume(); });
    };
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") each(function(a) { a.suspend(); });
        else if (Module["mfAudioUnlocked"]) each(function(a) { a.resume(); });
    });
});

// A C++ function pointer is an index into the WebAssembly table, so it must be looked up before
// JavaScript can call it. The timer's id is not kept: each call adds a timer that runs for the
// life of the page.
EM_JS(void, js_every_while_visible, (void* check, int interval_ms), {
    const fn = typeof getWasmTableEntry === "function" ? getWasmTableEntry(check) : wasmTable.get(check);
    setInterval(function() {
        if (document.visibilityState === "visible") fn();
    }, interval_ms);
});

// The states are 0 loading, 1 ready and 2 refused, and storage_state() maps the same numbers. Both
// the mount and the first read can end in refuse(); flush() does nothing unless the state is 1.
EM_JS(void, js_open_storage, (const char* dir), {
    const path = UTF8ToString(dir);
    const s = {state: 0, reason: "", busy: false, again: false, failures: 0, lastError: ""};
    Module["mfStorage"] = s;
    s.flush = function() {
        // Until the first read is done, memory may hold less than IndexedDB, and a save would make
        // the stored copy match it, losing files.
        if (s.state !== 1) return;
        if (s.busy) {
            // Requests made during a running flush merge: three of them set this flag and cause
            // one further flush, which picks up whatever was written meanwhile.
            s.again = true;
            return;
        }
        s.busy = true;
        FS.syncfs(false, function(err) {
            // Cleared before `again` is looked at, or the nested flush() would see itself as busy
            // and return without saving.
            s.busy = false;
            if (err) {
                // A failure is counted but leaves the state at ready, so the next flush tries
                // again.
                s.failures++;
                s.lastError = String((err && err.message) || err);
            }
            if (s.again) {
                s.again = false;
                s.flush();
            }
        });
    };
    const refuse = function(why) {
        s.state = 2;
        s.reason = String((why && why.message) || why || "unknown error");
    };
    try {
        // Thrown inside the try block so that a missing IndexedDB takes the same path as a failed
        // mount.
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("this browser offers no IndexedDB");
        // The mount point must exist first; mkdirTree also creates missing parents.
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        refuse(e);
        return;
    }
    FS.syncfs(true, function(err) {
        // Passing true to syncfs loads IndexedDB into memory; the false in flush() saves the other
        // way.
        if (err) return refuse(err);
        s.state = 1;
        // A closing or hidden tab may never run another frame: flush now.
        document.addEventListener("visibilitychange", function() {
            if (document.visibilityState === "hidden") s.flush();
        });
        // Hiding and closing may both fire; the second request then just sets `again` if the first
        // flush is still running.
        window.addEventListener("pagehide", function() { s.flush(); });
    });
});

// Before open_storage() has run this answers refused and leaves the reason buffer as the caller
// prepared it.
EM_JS(int, js_storage_state, (char* reason, int size), {
    const s = Module["mfStorage"];
    if (!s) return 2;
    stringToUTF8(s.reason, reason, size);
    return s.state;
});

EM_JS(void, js_flush_storage, (), {
    if (Module["mfStorage"]) Module["mfStorage"].flush();
});

// Stays 1 from the start of a flush until the last follow-up ends, so a caller can poll it to
// learn when saving has finished.
EM_JS(int, js_storage_flushing, (), {
    const s = Module["mfStorage"];
    return s && (s.busy || s.again) ? 1 : 0;
});

// Neither the count nor the last reason is reset by a later successful flush.
EM_JS(int, js_storage_failures, (char* reason, int size), {
    const s = Module["mfStorage"];
    if (!s) return 0;
    stringToUTF8(s.lastError, reason, size);
    return s.failures;
});

// The returned length leaves out the terminating zero, hence the + 1. A 255-byte value fits the
// first buffer; one of 300 bytes gives 301 > 256, so the buffer grows to 301 and the value is
// fetched again.
std::string read_string(int (*fn)(const char*, char*, int), const char* arg) {
    std::vector<char> buffer(256);
    int length = fn(arg, buffer.data(), static_cast<int>(buffer.size()));
    if (length + 1 > static_cast<int>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(length) + 1);
        length = fn(arg, buffer.data(), static_cast<int>(buffer.size()));
    }
    return std::string(buffer.data());
}

}  // namespace

namespace mf::web {

PageMetrics page_metrics() {
    double v[8] = {};
    js_page_metrics(v);
    PageMetrics m;
    m.css_width = v[0];
    m.css_height = v[1];
    m.pixel_ratio = v[2] > 0 ? v[2] : 1;
    m.inset_left = v[3];
    m.inset_top = v[4];
    m.inset_right = v[5];
    m.inset_bottom = v[6];
    m.hidden = v[7] != 0;
    return m;
}

// The element is found by CSS selector here but through Module in js_page_metrics, so both must
// lead to the same canvas.
void set_canvas_pixels(int width, int height) { emscripten_set_canvas_element_size("#canvas", width, height); }

void set_page_title(const std::string& title) { js_set_title(title.c_str()); }

void mark_timeline(const std::string& name) { js_mark_timeline(name.c_str()); }

void show_notice(const std::string& text) { js_show_notice(text.c_str()); }

std::string page_parameter(const std::string& name) { return read_string(js_page_parameter, name.c_str()); }

bool coarse_pointer() { return js_coarse_pointer() != 0; }

bool pointer_locked() { return js_pointer_locked() != 0; }

void install_audio_pause() { js_install_audio_pause(); }

void every_while_visible(void (*check)(), int interval_ms) {
    js_every_while_visible(reinterpret_cast<void*>(check), interval_ms);
}

void open_storage(const std::string& dir) { js_open_storage(dir.c_str()); }

StorageState storage_state(std::string* reason) {
    // Zeroed so that the reason is an empty string if the script writes nothing. Unlike
    // read_string(), a longer text is cut to fit and not fetched again.
    char buffer[512] = {};
    const int state = js_storage_state(buffer, sizeof buffer);
    if (reason) *reason = buffer;
    return state == 0 ? StorageState::loading : state == 1 ? StorageState::ready : StorageState::refused;
}

void flush_storage() { js_flush_storage(); }

bool storage_flushing() { return js_storage_flushing() != 0; }

int storage_failures(std::string* reason) {
    char buffer[512] = {};
    const int failures = js_storage_failures(buffer, sizeof buffer);
    if (reason) *reason = buffer;
    return failures;
}

}  // namespace mf::web

// A page starts no processes: links open through the browser (the window's
// launcher), so the desktop's process spawning is never reached; this keeps
// the link whole, and says no if it ever is.
extern "C" int posix_spawnp(int*, const char*, const void*, const void*, char* const[], char* const[]) {
    // Returns an error number as the real function does, so spawn_detached() logs it and
    // open_url() returns false.
    return ENOSYS;
}
