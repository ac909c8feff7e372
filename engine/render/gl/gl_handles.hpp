/*
 * Gives each GL object name a single owner that deletes it on destruction. The make_ functions
 * generate a name and wrap it at once, and ownership then passes on by move. Deletion is a GL
 * call, so the context must still be current when a wrapper holding a name dies.
 */
#pragma once
// Owning wrappers for GL object names, so every buffer, texture, program and
// framebuffer is released with the renderer that made it.
#include <utility>

#include <epoxy/gl.h>

namespace mf::gl {

// The delete function is part of the type, so a Buffer cannot be assigned to a Texture although
// both hold a GLuint.
template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    ~Name() { reset(); }
    // The source is left at 0, so its destructor deletes nothing.
    Name(Name&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Name& operator=(Name&& o) noexcept {
        // Without this check a self-move would delete the name and then keep nothing.
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    // Safe to repeat, since the name is zeroed after deletion.
    void reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

// These adapt GL's count-and-pointer calls to the one-name signature that Name expects.
inline void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
inline void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void delete_renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
inline void delete_program(GLuint id) { glDeleteProgram(id); }
inline void delete_shader(GLuint id) { glDeleteShader(id); }

using Buffer = Name<delete_buffer>;
using VertexArray = Name<delete_vertex_array>;
using Texture = Name<delete_texture>;
using Framebuffer = Name<delete_framebuffer>;
using Renderbuffer = Name<delete_renderbuffer>;
using Program = Name<delete_program>;
using Shader = Name<delete_shader>;

inline Buffer make_buffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}
inline VertexArray make_vertex_array() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}
inline Texture make_texture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}
inline Framebuffer make_framebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}
inline Renderbuffer make_renderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}

}  // namespace mf::gl
