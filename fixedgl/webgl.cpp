// WebGL 1 under the layer (Emscripten): OpenGL ES 2.0's points already take
// their size from the shader with sprite coordinates, so nothing to prepare.
// WebGL's getError waits for the GPU process to finish the frame's drawing
// (about 30 ms a frame in Chromium), so the real API is not asked: the layer
// checks every argument itself, and the one failure left to the browser, a
// lost context, reads as GL 1.1's out of memory.
#include <emscripten.h>       // EM_JS
#include <emscripten/html5.h> // emscripten_is_webgl_context_lost, emscripten_webgl_get_current_context

#include "fixedgl/layer.h"

namespace fixedgl {

namespace {

// WebGL's objects come only from createTexture: the new one takes the old
// name in Emscripten's table, which the program's calls are looked up in.
EM_JS(void, RemakeWebGlTexture, (GLuint name), {
    var texture = GLctx.createTexture();
    if (texture) texture.name = name;
    GL.textures[name] = texture;
});

} // namespace

void PreparePlatform() {}

void RemakeTexture(GLuint name) {
    RemakeWebGlTexture(name);
}

bool ContextGone() {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    return !context || emscripten_is_webgl_context_lost(context);
}

GLenum PlatformError() {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    if (context && emscripten_is_webgl_context_lost(context)) return GL_OUT_OF_MEMORY;
    return GL_NO_ERROR;
}

} // namespace fixedgl
