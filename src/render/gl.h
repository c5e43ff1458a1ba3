#pragma once
// OpenGL through libepoxy, plus the little shader-program helper every pass uses.
#include <epoxy/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace cs::render {

// A linked GLSL program; throws std::runtime_error with the compiler's log on failure.
class Program {
public:
    Program() = default;
    Program(const char* vertexSrc, const char* fragmentSrc);
    ~Program();
    Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)), locations_(std::move(o.locations_)) {
        o.locations_.clear();
    }
    Program& operator=(Program&& o) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    // The uniform's location (-1: none such), asked of the driver once per name: the passes set
    // their uniforms every frame, and a lookup by name costs the driver a search each time (and
    // makes a threaded driver wait for its queue).
    GLint uniform(const char* name) const;

private:
    GLuint id_ = 0;
    mutable std::vector<std::pair<std::string, GLint>> locations_;
};

// A vertex array over a new buffer of 2D points at attribute 0, for the passes that draw flat
// shapes in screen or map space.
void makePointArray(GLuint& vao, GLuint& vbo);

}  // namespace cs::render
