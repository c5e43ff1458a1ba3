/*
 * Turns GLSL source into linked programs and sets up vertex arrays of 2D points. Both stages
 * compile before the link; a failure at either step frees the GL objects made so far and throws
 * with the driver's log. Uniform locations are cached beside the program id, so the two move
 * together.
 */
#include "render/gl.h"

#include <stdexcept>
#include <utility>

namespace cs::render {

namespace {

GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log);
    }
    return s;
}

}  // namespace

Program::Program(const char* vertexSrc, const char* fragmentSrc) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSrc);
    GLuint fs = 0;
    // A constructor that throws runs no destructor, so the vertex shader has to be deleted here
    // when the fragment shader fails.
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentSrc);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Once detached, the shaders are freed by the deletes below, whether or not the link worked.
    glDetachShader(id_, vs);
    glDetachShader(id_, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("program link: ") + log);
    }
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

GLint Program::uniform(const char* name) const {
    // An unknown name is kept with its -1 too, so it also costs one query.
    for (const auto& [known, location] : locations_)
        if (known == name) return location;
    const GLint location = glGetUniformLocation(id_, name);
    locations_.emplace_back(name, location);
    return location;
}

Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        locations_ = std::move(o.locations_);
        o.locations_.clear();
    }
    return *this;
}

void makePointArray(GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    // The array records the buffer bound at this moment, so vbo must be bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

}  // namespace cs::render
