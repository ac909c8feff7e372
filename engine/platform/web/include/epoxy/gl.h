// The browser build's stand-in for libepoxy: WebGL2 is OpenGL ES 3.0, whose
// entry points emscripten links directly, so the renderer's epoxy calls reduce
// to these few queries and no loader is needed.
#pragma once

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

inline bool epoxy_is_desktop_gl() { return false; }

// 30 for "OpenGL ES 3.0 (WebGL 2.0 ...)".
inline int epoxy_gl_version() {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (!v || std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}

inline bool epoxy_has_gl_extension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}
