#pragma once
// A linked GL program from vertex and fragment sources written for both GLSL ES 3.00 and GLSL 3.30; the
// version line comes from the context.

#include <string>

#include "platform/render/gl_api.h"

namespace kora::render {

class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False with `error` naming the stage and the compiler's message.
    bool Build(const GlApi& gl, const char* vertex, const char* fragment, std::string* error);
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return gl_ != nullptr ? gl_->GetUniformLocation(id_, name) : -1; }

  private:
    const GlApi* gl_ = nullptr;
    GLuint id_ = 0;
};

}  // namespace kora::render
