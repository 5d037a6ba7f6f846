/*
 * Fills the GL function table by asking the caller's lookup for each listed name, stopping at the
 * first null, and picks the shader prefix from the `es` flag, which loading leaves untouched.
 */
#include "platform/render/gl_api.h"

namespace kora::render {

bool GlApi::Load(void* (*lookup)(const char*), const char** missing) {
#define KORA_GL_LOAD(type, member, name)            \
    member = reinterpret_cast<type>(lookup(#name)); \
    if (member == nullptr) {                        \
        if (missing != nullptr) *missing = #name;   \
        return false;                               \
    }
    KORA_GL_FUNCTIONS(KORA_GL_LOAD)
#undef KORA_GL_LOAD
    return true;
}

const char* GlApi::shaderHeader() const {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

}  // namespace kora::render
