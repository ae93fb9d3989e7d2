// The rest of the state: switches, tests, blending, textures, polygon mode,
// points, viewport and its attribute stack, clearing and errors. Real state
// is passed on to OpenGL ES 2.0; what it lacks is kept here for the shader.
#include "fixedgl/layer.h"

namespace fixedgl {

namespace {

const float MaxShininess = 128.0f;

// Calls that glBegin/glEnd may not enclose.
bool Outside() {
    if (!S.inBegin) return true;
    SetError(GL_INVALID_OPERATION);
    return false;
}

// A switch of the layer's own; a change ends the batch drawn without it.
void Switch(bool& flag, bool on) {
    if (flag == on) return;
    Flush();
    flag = on;
}

// A switch OpenGL ES 2.0 has; repeats are not sent.
void RealSwitch(signed char& known, GLenum cap, bool on) {
    if (known == (on ? 1 : 0)) return;
    Flush();
    known = on ? 1 : 0;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void SetCap(GLenum cap, bool on) {
    if (!Outside()) return;
    switch (cap) {
    case GL_TEXTURE_2D:
        return Switch(S.texture2D, on);
    case GL_ALPHA_TEST:
        return Switch(S.alphaTest, on);
    case GL_LIGHTING:
        return Switch(S.lighting, on);
    case GL_COLOR_MATERIAL:
        return Switch(S.colorMaterial, on);
    case GL_POINT_SMOOTH:
        return Switch(S.pointSmooth, on);
    case GL_BLEND:
        return RealSwitch(S.blend, GL_BLEND, on);
    case GL_DEPTH_TEST:
        return RealSwitch(S.depthTest, GL_DEPTH_TEST, on);
    default:
        // Dithering, scissor, culling; anything else gets the real API's answer.
        Flush();
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
}

TextureInfo& BoundInfo() {
    return S.textures[S.boundTexture];
}

} // namespace

void SetError(GLenum code) {
    if (code >= GL_INVALID_ENUM && code <= GL_INVALID_FRAMEBUFFER_OPERATION)
        S.errorFlags |= 1u << (code - GL_INVALID_ENUM);
}

} // namespace fixedgl

using namespace fixedgl;

void FixedGlEnable(GLenum cap) {
    SetCap(cap, true);
}

void FixedGlDisable(GLenum cap) {
    SetCap(cap, false);
}

void FixedGlAlphaFunc(GLenum func, GLclampf ref) {
    if (!Outside()) return;
    if (func < GL_NEVER || func > GL_ALWAYS) return SetError(GL_INVALID_ENUM);
    float clamped = ref < 0 ? 0.0f : ref > 1 ? 1.0f : ref;
    if (func == S.alphaFunc && clamped == S.alphaRef) return;
    Flush();
    S.alphaFunc = func;
    S.alphaRef = clamped;
}

void FixedGlBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (!Outside()) return;
    if (sfactor == S.blendSrc && dfactor == S.blendDst) return;
    Flush();
    S.blendSrc = sfactor;
    S.blendDst = dfactor;
    glBlendFunc(sfactor, dfactor);
}

void FixedGlDepthMask(GLboolean flag) {
    if (!Outside()) return;
    GLboolean on = flag ? GL_TRUE : GL_FALSE;
    if (on == S.depthMask) return;
    Flush();
    S.depthMask = on;
    glDepthMask(on);
}

void FixedGlPolygonMode(GLenum face, GLenum mode) {
    if (!Outside()) return;
    // Both faces are drawn alike: the program culls nothing and sets both.
    if (face != GL_FRONT_AND_BACK) return SetError(GL_INVALID_ENUM);
    if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) return SetError(GL_INVALID_ENUM);
    S.polygonMode = mode; // applies from the next glBegin
}

void FixedGlPointSize(GLfloat size) {
    if (!Outside()) return;
    if (!(size > 0)) return SetError(GL_INVALID_VALUE);
    if (size == S.pointSize) return;
    Flush();
    S.pointSize = size;
}

void FixedGlShadeModel(GLenum mode) {
    if (!Outside()) return;
    if (mode != GL_SMOOTH && mode != GL_FLAT) return SetError(GL_INVALID_ENUM);
    S.shadeModel = mode; // kept; the layer draws smooth shading only
}

void FixedGlColorMaterial(GLenum face, GLenum mode) {
    if (!Outside()) return;
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK)
        return SetError(GL_INVALID_ENUM);
    if (mode != GL_EMISSION && mode != GL_AMBIENT && mode != GL_DIFFUSE && mode != GL_SPECULAR &&
        mode != GL_AMBIENT_AND_DIFFUSE)
        return SetError(GL_INVALID_ENUM);
    if (mode == S.colorMaterialMode) return;
    Flush();
    S.colorMaterialMode = mode;
}

// Kept for completeness: without light sources neither shininess nor the
// viewer's position changes a colour.
void FixedGlMateriali(GLenum face, GLenum pname, GLint param) {
    if (face != GL_FRONT && face != GL_BACK && face != GL_FRONT_AND_BACK)
        return SetError(GL_INVALID_ENUM);
    if (pname != GL_SHININESS) return SetError(GL_INVALID_ENUM);
    if (param < 0 || float(param) > MaxShininess) return SetError(GL_INVALID_VALUE);
    S.shininess = float(param);
}

void FixedGlLightModeli(GLenum pname, GLint param) {
    if (!Outside()) return;
    if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER)
        S.lightModelLocalViewer = param;
    else if (pname == GL_LIGHT_MODEL_TWO_SIDE)
        S.lightModelTwoSide = param;
    else
        SetError(GL_INVALID_ENUM);
}

// ---- Textures ---------------------------------------------------------------

void FixedGlGenTextures(GLsizei n, GLuint* textures) {
    if (!Outside()) return;
    glGenTextures(n, textures);
}

void FixedGlBindTexture(GLenum target, GLuint texture) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    if (texture == S.boundTexture && S.textures.count(texture)) return;
    Flush();
    glBindTexture(target, texture);
    S.boundTexture = texture;
    S.textures[texture]; // known from now on
}

void FixedGlDeleteTextures(GLsizei n, const GLuint* textures) {
    if (!Outside()) return;
    if (n < 0) return SetError(GL_INVALID_VALUE);
    Flush();
    for (GLsizei i = 0; i < n; i++) {
        if (textures[i] == 0) continue;
        S.textures.erase(textures[i]);
        if (textures[i] == S.boundTexture) S.boundTexture = 0;
    }
    glDeleteTextures(n, textures);
}

void FixedGlTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const GLvoid* pixels) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    // GL 1.1's component counts name the base formats ES 2.0 asks for.
    static const GLint CountFormats[] = {0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    if (internalformat >= 1 && internalformat <= 4) internalformat = CountFormats[internalformat];
    Flush();
    glTexImage2D(target, level, internalformat, width, height, border, format, type, pixels);
    if (level == 0) BoundInfo().hasImage = width > 0 && height > 0;
}

void FixedGlTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    // No border colour in ES 2.0: clamping stops at the edge texels.
    if ((pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T) && param == GL_CLAMP)
        param = GL_CLAMP_TO_EDGE;
    Flush();
    glTexParameteri(target, pname, param);
    if (pname == GL_TEXTURE_MIN_FILTER)
        BoundInfo().mipmapFilter = param != GL_NEAREST && param != GL_LINEAR;
}

void FixedGlTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) return SetError(GL_INVALID_ENUM);
    auto mode = GLenum(param);
    if (mode != GL_MODULATE && mode != GL_REPLACE) return SetError(GL_INVALID_ENUM);
    if (mode == S.texEnvMode) return;
    Flush();
    S.texEnvMode = mode;
}

void FixedGlPixelStorei(GLenum pname, GLint param) {
    if (!Outside()) return;
    glPixelStorei(pname, param);
}

// The one query the program makes: the largest texture, for its own pictures.
void FixedGlGetIntegerv(GLenum pname, GLint* data) {
    if (!Outside()) return;
    if (pname != GL_MAX_TEXTURE_SIZE) return SetError(GL_INVALID_ENUM);
    glGetIntegerv(pname, data);
}

// ---- Viewport and its attribute stack ----------------------------------------

void FixedGlViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!Outside()) return;
    if (width < 0 || height < 0) return SetError(GL_INVALID_VALUE);
    GLint v[4] = {x, y, width, height};
    if (S.viewportKnown && v[0] == S.viewport[0] && v[1] == S.viewport[1] &&
        v[2] == S.viewport[2] && v[3] == S.viewport[3])
        return;
    Flush();
    for (int i = 0; i < 4; i++)
        S.viewport[i] = v[i];
    S.viewportKnown = true;
    glViewport(x, y, width, height);
}

// Only the viewport is kept: it is the one group the program saves.
void FixedGlPushAttrib(GLbitfield mask) {
    if (!Outside()) return;
    if (S.attribTop == AttribStackDepth) return SetError(GL_STACK_OVERFLOW);
    AttribEntry& entry = S.attribStack[S.attribTop++];
    entry.mask = mask;
    if (!S.viewportKnown) {
        // Set by someone else (the window's first reshape, say): ask.
        glGetIntegerv(GL_VIEWPORT, S.viewport);
        S.viewportKnown = true;
    }
    for (int i = 0; i < 4; i++)
        entry.viewport[i] = S.viewport[i];
}

void FixedGlPopAttrib() {
    if (!Outside()) return;
    if (S.attribTop == 0) return SetError(GL_STACK_UNDERFLOW);
    const AttribEntry& entry = S.attribStack[--S.attribTop];
    if (entry.mask & GL_VIEWPORT_BIT)
        FixedGlViewport(entry.viewport[0], entry.viewport[1], entry.viewport[2], entry.viewport[3]);
}

// ---- Clearing, finishing, errors ----------------------------------------------

void FixedGlClear(GLbitfield mask) {
    if (!Outside()) return;
    Flush();
    glClear(mask);
}

void FixedGlClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (!Outside()) return;
    glClearColor(red, green, blue, alpha);
}

void FixedGlFlush() {
    if (!Outside()) return;
    Flush();
    glFlush();
}

void FixedGlFinish() {
    if (!Outside()) return;
    Flush();
    glFinish();
}

// The layer's own errors first, then the real API's. The batch is drawn
// first: its errors belong to calls made before this one. Between glBegin
// and glEnd the call is itself an error, kept for later, and returns none.
GLenum FixedGlGetError() {
    if (S.inBegin) {
        SetError(GL_INVALID_OPERATION);
        return GL_NO_ERROR;
    }
    Flush();
    for (GLenum code = GL_INVALID_ENUM; code <= GL_INVALID_FRAMEBUFFER_OPERATION; code++) {
        uint32_t bit = 1u << (code - GL_INVALID_ENUM);
        if (S.errorFlags & bit) {
            S.errorFlags &= ~bit;
            return code;
        }
    }
    return PlatformError();
}

const GLubyte* FixedGluErrorString(GLenum error) {
    static const char* const Texts[] = {
        "invalid enumerant",
        "invalid value",
        "invalid operation",
        "stack overflow",
        "stack underflow",
        "out of memory",
        "invalid framebuffer operation",
    };
    if (error == GL_NO_ERROR) return reinterpret_cast<const GLubyte*>("no error");
    if (error >= GL_INVALID_ENUM && error <= GL_INVALID_FRAMEBUFFER_OPERATION)
        return reinterpret_cast<const GLubyte*>(Texts[error - GL_INVALID_ENUM]);
    return nullptr;
}
