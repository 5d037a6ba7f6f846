/*
 * Declares a table of GL function pointers from a single macro list, so that the members and the
 * code that loads them cannot drift apart. The list is expanded twice: once here to declare a null
 * pointer per function, and once in Load to look up each name and store the result. Turning the
 * header's prototypes off leaves just the types and constants, so a call that bypasses the table
 * fails to compile instead of asking the linker for a GL library. The order of use is to load the
 * table with a context's lookup, set `es` to suit that context, then build shaders and draw.
 */
#pragma once
// The GL entry points the presenter uses, loaded from the context at run time. The same list serves OpenGL
// ES 3.0 and desktop GL 3.3 core (the ES 3.0 subset), so nothing links against a GL library and the
// presenter builds unchanged for Android. Internal to the render library.

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace kora::render {

// Each row gives X the pointer type, the member name and the full GL name; the member is the GL
// name without its prefix. Adding a row is enough to declare and load a new function, since both
// expansions follow the list. Load treats every row as required, so a function that some target
// context does not offer would make loading fail there altogether, not only where it is called.
// Each row but the last needs its trailing backslash, because the whole list is one macro
// definition.
#define KORA_GL_FUNCTIONS(X)                                                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                               \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                        \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                         \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)                      \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                     \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)                   \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)                         \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                        \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus)    \
    X(PFNGLCLEARPROC, Clear, glClear)                                                       \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                        \
    X(PFNGLCLEARDEPTHFPROC, ClearDepthf, glClearDepthf)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                               \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                  \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)                \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                               \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)             \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                  \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                           \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                           \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                 \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                        \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                  \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, Finish, glFinish)                                                    \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D)          \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                        \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                         \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)                      \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                     \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                         \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                              \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                   \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                  \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                      \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                     \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                     \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                     \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                        \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage)             \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample,              \
      glRenderbufferStorageMultisample)                                                     \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                 \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                        \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                               \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                           \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                           \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                                           \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                                           \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, glUniform3fv)                                        \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                                           \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                                        \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, glUniformMatrix3fv)                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)             \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)

// The renderers and libraries keep a reference to this table rather than a copy, and several of
// them call delete functions through it in their destructors, so it has to outlive them. Calls
// such as gl.Clear(...) look like methods but go through the stored pointers, and before a
// successful Load they would jump to null. A failed Load leaves the rows before the missing one
// filled and those after it as they were, so the table is usable only after Load has returned
// true.
struct GlApi {
// The row for Clear expands to `PFNGLCLEARPROC Clear = nullptr;`. The third argument goes unused
// here but has to be accepted, because the loading macro turns it into the string it looks up. The
// macro is undefined right after use so that it does not leak into files that include this header.
#define KORA_GL_MEMBER(type, member, name) type member = nullptr;
    KORA_GL_FUNCTIONS(KORA_GL_MEMBER)
#undef KORA_GL_MEMBER
    bool es = true;  // an ES context: shaders take the "300 es" version line

    // Fills every entry from `lookup` (the context's procedure lookup); false names the first missing one.
    bool Load(void* (*lookup)(const char*), const char** missing);
    // The version line and default precision every shader starts with.
    const char* shaderHeader() const;
};

}  // namespace kora::render
