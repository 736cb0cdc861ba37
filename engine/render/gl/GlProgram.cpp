// GLSL compile and link with readable errors.
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace engine::render::gl {

namespace {

// Turns a vertex and a fragment source into one GL program and keeps the uniform locations asked
// of it. Build compiles both stages through Compile, links them and puts the program's name in
// front of an error. Uniform and Use depend on a Build that succeeded, and GL calls need the
// context to be current.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero and may be 0 when there is no log; one
        // zero byte then still makes a valid empty string.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (_program != 0) {
        glDeleteProgram(_program);
    }
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) {
        error = std::string(name) + ": " + error;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        // The vertex shader is not attached to a program yet, so nothing else would free it.
        glDeleteShader(vs);
        error = std::string(name) + ": " + error;
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(_program, length, nullptr, log.data());
        error = std::string(name) + ": link: " + log.data();
        glDeleteProgram(_program);
        // Zeroed so that the destructor does not delete the name a second time.
        _program = 0;
        return false;
    }
    return true;
}

// A missing name is cached as -1 too, and GL silently ignores uniform calls on that location.
GLint GlProgram::Uniform(const char* name) {
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) {
        return it->second;
    }
    const GLint location = glGetUniformLocation(_program, name);
    _uniforms.emplace(name, location);
    return location;
}

}  // namespace engine::render::gl
