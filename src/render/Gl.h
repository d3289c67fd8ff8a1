#pragma once
// The GL the renderer draws with, and the few places where OpenGL 3.3 core
// on the desktop and OpenGL ES 3.0 (WebGL 2 in a browser) differ. Everything
// else in the renderer is written once, in the calls both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace bw::render::gl {

// The context asked for: ES 3.0 or 3.3 core.
#ifdef __EMSCRIPTEN__
inline constexpr bool kEs = true;
inline constexpr int kMajorVersion = 3, kMinorVersion = 0;
inline constexpr const char* kContextName = "an OpenGL ES 3.0 (WebGL 2) context";
// Every shader's first line; ImGui chooses its own shaders from it too.
inline constexpr const char* kVersionLine = "#version 300 es";
#else
inline constexpr bool kEs = false;
inline constexpr int kMajorVersion = 3, kMinorVersion = 3;
inline constexpr const char* kContextName = "an OpenGL 3.3 core context";
inline constexpr const char* kVersionLine = "#version 330 core";
#endif

// What follows the version line in every shader. ES has no default float
// precision in fragment shaders and none for shadow samplers; desktop GLSL
// accepts the same lines and ignores them.
inline constexpr const char* kPrecisions = "precision highp float;\n"
                                           "precision highp int;\n"
                                           "precision highp sampler2DShadow;\n";

// A framebuffer that writes no colour (ES has glDrawBuffers alone).
inline void drawNoColour()
{
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

}  // namespace bw::render::gl
