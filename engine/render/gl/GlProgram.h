// A linked GLSL program with its uniform locations looked up once by name.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine::render::gl {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's log in `error`. Attribute locations are
    // fixed by the sources' layout qualifiers.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    void Use() const { glUseProgram(_program); }
    // -1 when the program has no such uniform (the driver dropped it as unused).
    GLint Uniform(const char* name);
    GLuint Id() const { return _program; }

private:
    GLuint _program = 0;
    std::unordered_map<std::string, GLint> _uniforms;
};

}  // namespace engine::render::gl
