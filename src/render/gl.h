#pragma once
// OpenGL through libepoxy, plus the little shader-program helper every pass uses.
#include <epoxy/gl.h>

#include <string>
#include <utility>

namespace cs::render {

// A linked GLSL program; throws std::runtime_error with the compiler's log on failure.
class Program {
public:
    Program() = default;
    Program(const char* vertexSrc, const char* fragmentSrc);
    ~Program();
    Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Program& operator=(Program&& o) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

// A vertex array over a new buffer of 2D points at attribute 0, for the passes that draw flat
// shapes in screen or map space.
void makePointArray(GLuint& vao, GLuint& vbo);

}  // namespace cs::render
