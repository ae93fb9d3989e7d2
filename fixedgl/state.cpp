// The rest of the state: switches, tests, blending, polygon mode, points,
// shading, colour material, viewport and the attribute stack, clearing and
// errors. Real state is passed on to OpenGL ES 2.0; what it lacks is kept
// here for the shader. Arguments are checked here, whether the call comes
// directly or from a list, as GL 1.1 checks them.
#include "fixedgl/layer.h"

namespace fixedgl {

namespace {

const GLint MaxShininess = 128;
const GLbitfield ClearBits =
    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT;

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
void RealSwitch(bool& known, GLenum cap, bool on) {
    if (known == on) return;
    Flush();
    known = on;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

bool IsFace(GLenum face) {
    return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
}

// GL 1.1's source and destination factors (GL_SRC_COLOR is a destination
// factor only, GL_DST_COLOR a source one, until GL 1.4).
bool IsSourceFactor(GLenum f) {
    switch (f) {
    case GL_ZERO:
    case GL_ONE:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_SRC_ALPHA_SATURATE:
        return true;
    default:
        return false;
    }
}
bool IsDestinationFactor(GLenum f) {
    switch (f) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
        return true;
    default:
        return false;
    }
}

// The material follows the current colour while colour material is on. Only
// the front material is kept: without two-sided lighting (which the layer
// does not offer) the back one colours nothing; nor does the specular one
// without light sources.
void TrackColor() {
    if (!S.a.colorMaterial || S.a.colorMaterialFace == GL_BACK) return;
    float* targets[2] = {nullptr, nullptr};
    switch (S.a.colorMaterialMode) {
    case GL_AMBIENT:
        targets[0] = S.a.ambient;
        break;
    case GL_DIFFUSE:
        targets[0] = S.a.diffuse;
        break;
    case GL_AMBIENT_AND_DIFFUSE:
        targets[0] = S.a.ambient, targets[1] = S.a.diffuse;
        break;
    case GL_EMISSION:
        targets[0] = S.a.emission;
        break;
    default: // GL_SPECULAR
        break;
    }
    for (float* target : targets)
        if (target)
            for (int i = 0; i < 4; i++)
                target[i] = S.a.color[i];
}

} // namespace

State::State() {
    modelview[0] = Identity();
    projection[0] = Identity();
    // GL 1.1's initial values.
    a = Attribs{{1, 1, 1, 1},
                {0, 0},
                1,
                GL_FILL,
                GL_SMOOTH,
                GL_FRONT_AND_BACK,
                GL_AMBIENT_AND_DIFFUSE,
                {0.2f, 0.2f, 0.2f, 1},
                {0.8f, 0.8f, 0.8f, 1},
                {0, 0, 0, 1},
                GL_ALWAYS,
                0,
                GL_ONE,
                GL_ZERO,
                {0, 0, 0, 0},
                GL_TRUE,
                {0, 0, 0, 0},
                GL_MODELVIEW,
                GL_MODULATE,
                0,
                GL_NEAREST_MIPMAP_LINEAR,
                GL_LINEAR,
                false,
                false,
                false,
                false,
                false,
                false,
                false,
                true};
}

// GL 1.1's one flag and code: the first error stays until glGetError reads it.
void SetError(GLenum code) {
    if (S.error == GL_NO_ERROR) S.error = code;
}

void DoSetCap(GLenum cap, bool on) {
    if (!Outside()) return;
    switch (cap) {
    case GL_TEXTURE_2D:
        return Switch(S.a.texture2D, on);
    case GL_ALPHA_TEST:
        return Switch(S.a.alphaTest, on);
    case GL_LIGHTING:
        return Switch(S.a.lighting, on);
    case GL_COLOR_MATERIAL:
        Switch(S.a.colorMaterial, on);
        return TrackColor();
    case GL_POINT_SMOOTH:
        return Switch(S.a.pointSmooth, on);
    case GL_BLEND:
        return RealSwitch(S.a.blend, GL_BLEND, on);
    case GL_DEPTH_TEST:
        return RealSwitch(S.a.depthTest, GL_DEPTH_TEST, on);
    case GL_DITHER:
        return RealSwitch(S.a.dither, GL_DITHER, on);
    default:
        // Any other capability, GL 1.1's or not, is one the layer does not draw.
        SetError(GL_INVALID_ENUM);
    }
}

void DoAlphaFunc(GLenum func, float ref) {
    if (!Outside()) return;
    if (func < GL_NEVER || func > GL_ALWAYS) return SetError(GL_INVALID_ENUM);
    float clamped = ref < 0 ? 0.0f : ref > 1 ? 1.0f : ref;
    if (func == S.a.alphaFunc && clamped == S.a.alphaRef) return;
    Flush();
    S.a.alphaFunc = func;
    S.a.alphaRef = clamped;
}

void DoBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (!Outside()) return;
    if (!IsSourceFactor(sfactor) || !IsDestinationFactor(dfactor)) return SetError(GL_INVALID_ENUM);
    if (sfactor == S.a.blendSrc && dfactor == S.a.blendDst) return;
    Flush();
    S.a.blendSrc = sfactor;
    S.a.blendDst = dfactor;
    glBlendFunc(sfactor, dfactor);
}

void DoDepthMask(GLboolean flag) {
    if (!Outside()) return;
    GLboolean on = flag ? GL_TRUE : GL_FALSE;
    if (on == S.a.depthMask) return;
    Flush();
    S.a.depthMask = on;
    glDepthMask(on);
}

void DoPolygonMode(GLenum face, GLenum mode) {
    if (!Outside()) return;
    // Both faces alike: front and back apart would need each polygon's facing.
    if (face != GL_FRONT_AND_BACK) return SetError(GL_INVALID_ENUM);
    if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) return SetError(GL_INVALID_ENUM);
    S.a.polygonMode = mode; // applies from the next glBegin
}

void DoPointSize(float size) {
    if (!Outside()) return;
    if (!(size > 0)) return SetError(GL_INVALID_VALUE);
    if (size == S.a.pointSize) return;
    Flush();
    S.a.pointSize = size;
}

void DoShadeModel(GLenum mode) {
    if (!Outside()) return;
    if (mode != GL_SMOOTH && mode != GL_FLAT) return SetError(GL_INVALID_ENUM);
    S.a.shadeModel = mode; // applies to the primitives made from now on
}

void DoColorMaterial(GLenum face, GLenum mode) {
    if (!Outside()) return;
    if (!IsFace(face)) return SetError(GL_INVALID_ENUM);
    if (mode != GL_EMISSION && mode != GL_AMBIENT && mode != GL_DIFFUSE && mode != GL_SPECULAR &&
        mode != GL_AMBIENT_AND_DIFFUSE)
        return SetError(GL_INVALID_ENUM);
    if (face != S.a.colorMaterialFace || mode != S.a.colorMaterialMode) {
        Flush();
        S.a.colorMaterialFace = face;
        S.a.colorMaterialMode = mode;
    }
    TrackColor();
}

// Checked only: shininess shapes specular light, and no light source shines.
void DoMateriali(GLenum face, GLenum pname, GLint param) {
    if (!IsFace(face)) return SetError(GL_INVALID_ENUM);
    if (pname != GL_SHININESS) return SetError(GL_INVALID_ENUM);
    if (param < 0 || param > MaxShininess) return SetError(GL_INVALID_VALUE);
}

// The local viewer changes nothing without light sources; two-sided
// lighting is not drawn, so only its off setting is taken.
void DoLightModeli(GLenum pname, GLint param) {
    if (!Outside()) return;
    if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER) return;
    if (pname == GL_LIGHT_MODEL_TWO_SIDE && param == 0) return;
    SetError(GL_INVALID_ENUM);
}

void DoViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!Outside()) return;
    if (width < 0 || height < 0) return SetError(GL_INVALID_VALUE);
    GLint v[4] = {x, y, width, height};
    if (v[0] == S.a.viewport[0] && v[1] == S.a.viewport[1] && v[2] == S.a.viewport[2] &&
        v[3] == S.a.viewport[3])
        return;
    Flush();
    for (int i = 0; i < 4; i++)
        S.a.viewport[i] = v[i];
    glViewport(DevicePixels(x), DevicePixels(y), DevicePixels(width), DevicePixels(height));
}

// ---- The attribute stack --------------------------------------------------------

void DoPushAttrib(GLbitfield mask) {
    if (!Outside()) return;
    if (S.attribTop == AttribStackDepth) return SetError(GL_STACK_OVERFLOW);
    if ((mask & GL_VIEWPORT_BIT) && S.a.viewport[2] == 0 && S.a.viewport[3] == 0) {
        glGetIntegerv(GL_VIEWPORT, S.a.viewport); // set by the window's first reshape, say
        for (GLint& v : S.a.viewport)
            v /= PixelScale;
    }
    const TextureInfo& bound = BoundTexture();
    S.a.minFilter = bound.minFilter;
    S.a.magFilter = bound.magFilter;
    S.attribStack[S.attribTop++] = {mask, S.a};
}

// Restores each saved group through the calls that set it, so that real
// state and batches follow as they do for those calls.
void DoPopAttrib() {
    if (!Outside()) return;
    if (S.attribTop == 0) return SetError(GL_STACK_UNDERFLOW);
    const AttribEntry entry = S.attribStack[--S.attribTop];
    const Attribs& v = entry.saved;
    GLbitfield m = entry.mask;
    auto cap = [](GLenum c, bool on) { DoSetCap(c, on); };
    if (m & GL_CURRENT_BIT) {
        DoColor(v.color[0], v.color[1], v.color[2], v.color[3]);
        DoTexCoord(v.texCoord[0], v.texCoord[1]);
    }
    if (m & (GL_POINT_BIT | GL_ENABLE_BIT)) cap(GL_POINT_SMOOTH, v.pointSmooth);
    if (m & GL_POINT_BIT) DoPointSize(v.pointSize);
    if (m & GL_POLYGON_BIT) DoPolygonMode(GL_FRONT_AND_BACK, v.polygonMode);
    if (m & GL_LIGHTING_BIT) {
        Flush();
        DoShadeModel(v.shadeModel);
        for (int i = 0; i < 4; i++) {
            S.a.ambient[i] = v.ambient[i];
            S.a.diffuse[i] = v.diffuse[i];
            S.a.emission[i] = v.emission[i];
        }
        S.a.colorMaterialFace = v.colorMaterialFace;
        S.a.colorMaterialMode = v.colorMaterialMode;
    }
    if (m & (GL_LIGHTING_BIT | GL_ENABLE_BIT)) {
        cap(GL_LIGHTING, v.lighting);
        // Not through the switch: turning it on would take the current colour.
        if (S.a.colorMaterial != v.colorMaterial) Flush();
        S.a.colorMaterial = v.colorMaterial;
    }
    if (m & (GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT)) {
        cap(GL_ALPHA_TEST, v.alphaTest);
        cap(GL_BLEND, v.blend);
        cap(GL_DITHER, v.dither);
    }
    if (m & GL_COLOR_BUFFER_BIT) {
        DoAlphaFunc(v.alphaFunc, v.alphaRef);
        DoBlendFunc(v.blendSrc, v.blendDst);
        DoClearColor(v.clearColor[0], v.clearColor[1], v.clearColor[2], v.clearColor[3]);
    }
    if (m & (GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT)) cap(GL_DEPTH_TEST, v.depthTest);
    if (m & GL_DEPTH_BUFFER_BIT) DoDepthMask(v.depthMask);
    if (m & GL_VIEWPORT_BIT) DoViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
    if (m & GL_TRANSFORM_BIT) DoMatrixMode(v.matrixMode);
    if (m & (GL_TEXTURE_BIT | GL_ENABLE_BIT)) cap(GL_TEXTURE_2D, v.texture2D);
    if (m & GL_TEXTURE_BIT) {
        DoTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, float(v.texEnvMode));
        DoBindTexture(GL_TEXTURE_2D, v.boundTexture);
        DoTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(v.minFilter));
        DoTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(v.magFilter));
    }
}

// ---- Clearing ---------------------------------------------------------------------

void DoClear(GLbitfield mask) {
    if (!Outside()) return;
    if (mask & ~ClearBits) return SetError(GL_INVALID_VALUE);
    Flush();
    // No accumulation buffer: clearing it does nothing.
    glClear(mask & ~GLbitfield(GL_ACCUM_BUFFER_BIT));
}

void DoClearColor(float r, float g, float b, float a) {
    if (!Outside()) return;
    float v[4] = {r, g, b, a};
    for (float& c : v)
        c = c < 0 ? 0.0f : c > 1 ? 1.0f : c;
    for (int i = 0; i < 4; i++)
        S.a.clearColor[i] = v[i];
    glClearColor(v[0], v[1], v[2], v[3]);
}

void DoColor(float r, float g, float b, float a) {
    S.a.color[0] = r, S.a.color[1] = g, S.a.color[2] = b, S.a.color[3] = a;
    TrackColor();
}

void DoTexCoord(float s, float t) {
    S.a.texCoord[0] = s, S.a.texCoord[1] = t;
}

} // namespace fixedgl

using namespace fixedgl;

void FixedGlEnable(GLenum cap) {
    if (!Compile({Op::Enable, {cap, 0}, {}, {}, 0})) DoSetCap(cap, true);
}

void FixedGlDisable(GLenum cap) {
    if (!Compile({Op::Disable, {cap, 0}, {}, {}, 0})) DoSetCap(cap, false);
}

void FixedGlAlphaFunc(GLenum func, GLclampf ref) {
    if (!Compile({Op::AlphaFunc, {func, 0}, {}, {ref}, 0})) DoAlphaFunc(func, ref);
}

void FixedGlBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (!Compile({Op::BlendFunc, {sfactor, dfactor}, {}, {}, 0})) DoBlendFunc(sfactor, dfactor);
}

void FixedGlDepthMask(GLboolean flag) {
    if (!Compile({Op::DepthMask, {flag, 0}, {}, {}, 0})) DoDepthMask(flag);
}

void FixedGlPolygonMode(GLenum face, GLenum mode) {
    if (!Compile({Op::PolygonMode, {face, mode}, {}, {}, 0})) DoPolygonMode(face, mode);
}

void FixedGlPointSize(GLfloat size) {
    if (!Compile({Op::PointSize, {}, {}, {size}, 0})) DoPointSize(size);
}

void FixedGlShadeModel(GLenum mode) {
    if (!Compile({Op::ShadeModel, {mode, 0}, {}, {}, 0})) DoShadeModel(mode);
}

void FixedGlColorMaterial(GLenum face, GLenum mode) {
    if (!Compile({Op::ColorMaterial, {face, mode}, {}, {}, 0})) DoColorMaterial(face, mode);
}

void FixedGlMateriali(GLenum face, GLenum pname, GLint param) {
    if (!Compile({Op::Materiali, {face, pname}, {param}, {}, 0})) DoMateriali(face, pname, param);
}

void FixedGlLightModeli(GLenum pname, GLint param) {
    if (!Compile({Op::LightModeli, {pname, 0}, {param}, {}, 0})) DoLightModeli(pname, param);
}

void FixedGlViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!Compile({Op::Viewport, {}, {x, y, width, height}, {}, 0})) DoViewport(x, y, width, height);
}

void FixedGlPushAttrib(GLbitfield mask) {
    if (!Compile({Op::PushAttrib, {mask, 0}, {}, {}, 0})) DoPushAttrib(mask);
}

void FixedGlPopAttrib() {
    if (!Compile({Op::PopAttrib, {}, {}, {}, 0})) DoPopAttrib();
}

void FixedGlClear(GLbitfield mask) {
    if (!Compile({Op::Clear, {mask, 0}, {}, {}, 0})) DoClear(mask);
}

void FixedGlClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    if (!Compile({Op::ClearColor, {}, {}, {red, green, blue, alpha}, 0}))
        DoClearColor(red, green, blue, alpha);
}

// ---- Calls run at once, never compiled --------------------------------------------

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

void FixedGlPixelStorei(GLenum pname, GLint param) {
    if (!Outside()) return;
    if (pname != GL_UNPACK_ALIGNMENT && pname != GL_PACK_ALIGNMENT)
        return SetError(GL_INVALID_ENUM); // the rows' other layouts are not read
    if (param != 1 && param != 2 && param != 4 && param != 8) return SetError(GL_INVALID_VALUE);
    // Images reach the real API repacked; only reading back uses the real alignment.
    if (pname == GL_UNPACK_ALIGNMENT)
        S.unpackAlignment = param;
    else
        glPixelStorei(pname, param);
}

// The layer's own error first, then the real API's. The batch is drawn
// first: its errors belong to calls made before this one. Between glBegin
// and glEnd the call is itself an error, kept for later, and returns none.
GLenum FixedGlGetError() {
    if (S.inBegin) {
        SetError(GL_INVALID_OPERATION);
        return GL_NO_ERROR;
    }
    Flush();
    GLenum code = S.error;
    S.error = GL_NO_ERROR;
    return code != GL_NO_ERROR ? code : PlatformError();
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
