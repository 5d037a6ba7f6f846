/*
 * Compiles two shader sources, links them and owns the resulting program until destruction. Build
 * keeps a pointer to the GlApi for the destructor, so that object has to outlive the program.
 */
#include "platform/render/shader_program.h"

#include <vector>

namespace kora::render {

namespace {

GLuint Compile(const GlApi& gl, GLenum stage, const char* source, std::string* error) {
    const GLuint shader = gl.CreateShader(stage);
    // GL joins the two strings, which puts the header first, where GLSL demands the version line.
    // Null lengths mean both are null-terminated.
    const char* parts[2] = {gl.shaderHeader(), source};
    gl.ShaderSource(shader, 2, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte is kept, so the log reads as an empty string when the driver reports
    // none.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error != nullptr)
        *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (gl_ != nullptr && id_ != 0) gl_->DeleteProgram(id_);
}

bool ShaderProgram::Build(const GlApi& gl, const char* vertex, const char* fragment, std::string* error) {
    gl_ = &gl;
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return false;
    const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        gl.DeleteShader(vs);
        return false;
    }
    id_ = gl.CreateProgram();
    gl.AttachShader(id_, vs);
    gl.AttachShader(id_, fs);
    gl.LinkProgram(id_);
    // Shaders still attached are only marked for deletion and go away with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != 0) return true;
    char log[1024] = {};
    gl.GetProgramInfoLog(id_, sizeof log, nullptr, log);
    if (error != nullptr) *error = std::string("link: ") + log;
    gl.DeleteProgram(id_);
    // Cleared so the destructor does not delete the program again.
    id_ = 0;
    return false;
}

}  // namespace kora::render
