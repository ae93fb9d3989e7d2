// Texture objects, their images and parameters, and the texture environment.
// An image is unpacked as GL 1.1 unpacks it (the client's row alignment, its
// format widened to RGBA and narrowed to the internal base format) and sent
// to OpenGL ES 2.0 in that base format, which the shader's environment reads.
#include <initializer_list>

#include "fixedgl/layer.h"

namespace fixedgl {

namespace {

// Components of a client pixel format GL 1.1 gives images in; 0 for none
// the layer takes.
int Components(GLenum format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    default:
        return 0;
    }
}

// The base format of an internal format (GL 1.1's component counts too); 0
// for one the layer does not keep.
GLenum BaseFormat(GLint internalFormat) {
    switch (internalFormat) {
    case 1:
    case GL_LUMINANCE:
        return GL_LUMINANCE;
    case 2:
    case GL_LUMINANCE_ALPHA:
        return GL_LUMINANCE_ALPHA;
    case 3:
    case GL_RGB:
        return GL_RGB;
    case 4:
    case GL_RGBA:
        return GL_RGBA;
    case GL_ALPHA:
        return GL_ALPHA;
    default:
        return 0;
    }
}

bool PowerOfTwo(GLsizei n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// A pixel of `format` as RGBA, as GL's pixel transfer widens it.
void Widen(const uint8_t* in, GLenum format, uint8_t out[4]) {
    switch (format) {
    case GL_ALPHA:
        out[0] = out[1] = out[2] = 0, out[3] = in[0];
        break;
    case GL_LUMINANCE:
        out[0] = out[1] = out[2] = in[0], out[3] = 255;
        break;
    case GL_LUMINANCE_ALPHA:
        out[0] = out[1] = out[2] = in[0], out[3] = in[1];
        break;
    case GL_RGB:
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
        break;
    default:
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3];
    }
}

// RGBA narrowed to a base format: luminance is the red component.
size_t Narrow(const uint8_t rgba[4], GLenum base, uint8_t* out) {
    switch (base) {
    case GL_ALPHA:
        out[0] = rgba[3];
        return 1;
    case GL_LUMINANCE:
        out[0] = rgba[0];
        return 1;
    case GL_LUMINANCE_ALPHA:
        out[0] = rgba[0], out[1] = rgba[3];
        return 2;
    case GL_RGB:
        out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2];
        return 3;
    default:
        for (int i = 0; i < 4; i++)
            out[i] = rgba[i];
        return 4;
    }
}

bool Complete(const TextureInfo& info) {
    const TextureInfo::Level& base = info.levels[0];
    if (base.format == 0 || base.width == 0 || base.height == 0) return false;
    if (info.minFilter == GL_NEAREST || info.minFilter == GL_LINEAR) return true;
    GLsizei w = base.width, h = base.height;
    for (int level = 1; w > 1 || h > 1; level++) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        if (level >= MaxLevels) return false;
        const TextureInfo::Level& l = info.levels[level];
        if (l.format != base.format || l.width != w || l.height != h) return false;
    }
    return true;
}

bool Outside() {
    if (!S.inBegin) return true;
    SetError(GL_INVALID_OPERATION);
    return false;
}

// A float parameter that names an enum, taken as the integer it truncates
// to (as Mesa takes it), once it is known to fit one.
bool AsEnum(float param, std::initializer_list<GLenum> names, GLenum& out) {
    const float Largest = 65536.0f; // past every name the layer takes
    if (!(param >= 0 && param < Largest)) return false;
    auto value = GLenum(param);
    for (GLenum name : names)
        if (value == name) {
            out = name;
            return true;
        }
    return false;
}

} // namespace

TextureInfo& BoundTexture() {
    return S.textures[S.a.boundTexture];
}

bool Textured() {
    if (!S.a.texture2D) return false;
    auto it = S.textures.find(S.a.boundTexture);
    return it != S.textures.end() && Complete(it->second);
}

void DoBindTexture(GLenum target, GLuint texture) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    if (texture == S.a.boundTexture && S.textures.count(texture)) return;
    Flush();
    glBindTexture(target, texture);
    S.a.boundTexture = texture;
    S.textures[texture]; // known from now on
}

void DoTexImage2D(const Image& image) {
    if (!Outside()) return;
    if (image.target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    EnsureReady();
    GLenum base = BaseFormat(image.internalFormat);
    int maxLevel = 0;
    while ((S.maxTextureSize >> (maxLevel + 1)) > 0)
        maxLevel++;
    // Borders and sizes other than powers of two are GL 1.1's values the layer
    // does not keep; both get GL's answer for a size it cannot take.
    bool sizeOk = (image.width == 0 || PowerOfTwo(image.width)) &&
                  (image.height == 0 || PowerOfTwo(image.height)) &&
                  image.width <= S.maxTextureSize && image.height <= S.maxTextureSize;
    // Checked in Mesa's order, for calls with more than one fault.
    if (image.level < 0 || image.level > maxLevel || image.level >= MaxLevels ||
        image.border != 0 || !sizeOk)
        return SetError(GL_INVALID_VALUE);
    if (Components(image.format) == 0 || image.type != GL_UNSIGNED_BYTE)
        return SetError(GL_INVALID_ENUM);
    if (base == 0) return SetError(GL_INVALID_VALUE);
    Flush();
    glTexImage2D(GL_TEXTURE_2D, image.level, GLint(base), image.width, image.height, 0, base,
                 GL_UNSIGNED_BYTE, image.hasPixels ? image.pixels.data() : nullptr);
    KeepTextureImage(S.a.boundTexture, image);
    TextureInfo::Level& level = BoundTexture().levels[image.level];
    level.width = image.width;
    level.height = image.height;
    level.format = image.width > 0 && image.height > 0 ? base : 0;
}

// A part of a level already given (a picture's mip levels, or a band of
// one): the part's RGBA narrowed to that level's base format.
void DoTexSubImage2D(const Image& part) {
    if (!Outside()) return;
    if (part.target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    EnsureReady();
    int maxLevel = 0;
    while ((S.maxTextureSize >> (maxLevel + 1)) > 0)
        maxLevel++;
    // Checked in Mesa's order, for calls with more than one fault.
    if (part.level < 0 || part.level > maxLevel || part.level >= MaxLevels)
        return SetError(GL_INVALID_VALUE);
    if (Components(part.format) == 0 || part.type != GL_UNSIGNED_BYTE)
        return SetError(GL_INVALID_ENUM);
    const TextureInfo::Level& level = BoundTexture().levels[part.level];
    if (level.format == 0) return SetError(GL_INVALID_OPERATION);
    if (part.width < 0 || part.height < 0 || part.xoffset < 0 || part.yoffset < 0 ||
        part.xoffset + part.width > level.width || part.yoffset + part.height > level.height)
        return SetError(GL_INVALID_VALUE);
    if (part.width == 0 || part.height == 0 || !part.hasPixels) return;
    Image narrowed = part;
    narrowed.pixels.clear();
    narrowed.pixels.resize(part.pixels.size());
    size_t n = 0;
    for (size_t i = 0; i + 4 <= part.pixels.size(); i += 4)
        n += Narrow(&part.pixels[i], level.format, &narrowed.pixels[n]);
    narrowed.pixels.resize(n);
    Flush();
    glTexSubImage2D(GL_TEXTURE_2D, part.level, part.xoffset, part.yoffset, part.width, part.height,
                    level.format, GL_UNSIGNED_BYTE, narrowed.pixels.data());
    KeepTexturePart(S.a.boundTexture, narrowed, level.format);
}

void DoTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_2D) return SetError(GL_INVALID_ENUM);
    auto p = GLenum(param);
    switch (pname) {
    case GL_TEXTURE_MIN_FILTER:
        if (p != GL_NEAREST && p != GL_LINEAR && p != GL_NEAREST_MIPMAP_NEAREST &&
            p != GL_LINEAR_MIPMAP_NEAREST && p != GL_NEAREST_MIPMAP_LINEAR &&
            p != GL_LINEAR_MIPMAP_LINEAR)
            return SetError(GL_INVALID_ENUM);
        break;
    case GL_TEXTURE_MAG_FILTER:
        if (p != GL_NEAREST && p != GL_LINEAR) return SetError(GL_INVALID_ENUM);
        break;
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        // GL_CLAMP filters with the border colour, which OpenGL ES 2.0 has
        // not: only repeating is drawn.
        if (p != GL_REPEAT) return SetError(GL_INVALID_ENUM);
        break;
    default:
        return SetError(GL_INVALID_ENUM);
    }
    TextureInfo& info = BoundTexture();
    if (pname == GL_TEXTURE_MIN_FILTER) {
        if (info.minFilter == p) return;
        Flush();
        info.minFilter = p;
    } else if (pname == GL_TEXTURE_MAG_FILTER) {
        if (info.magFilter == p) return;
        Flush();
        info.magFilter = p;
    } else {
        return; // repeating, as it always is
    }
    glTexParameteri(target, pname, param);
}

void DoTexEnvf(GLenum target, GLenum pname, float param) {
    if (!Outside()) return;
    if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) return SetError(GL_INVALID_ENUM);
    GLenum mode;
    if (!AsEnum(param, {GL_MODULATE, GL_REPLACE, GL_DECAL, GL_BLEND}, mode))
        return SetError(GL_INVALID_ENUM);
    if (mode == S.a.texEnvMode) return;
    Flush();
    S.a.texEnvMode = mode;
}

} // namespace fixedgl

using namespace fixedgl;

// The one query the program makes: the largest texture, for its own pictures.
// Like every glGet it runs at once, also while a list compiles.
void FixedGlGetIntegerv(GLenum pname, GLint* data) {
    if (!Outside()) return;
    if (pname != GL_MAX_TEXTURE_SIZE) return SetError(GL_INVALID_ENUM);
    EnsureReady();
    *data = S.maxTextureSize;
}

void FixedGlGenTextures(GLsizei n, GLuint* textures) {
    if (!Outside()) return;
    if (n < 0) return SetError(GL_INVALID_VALUE);
    glGenTextures(n, textures);
}

void FixedGlDeleteTextures(GLsizei n, const GLuint* textures) {
    if (!Outside()) return;
    if (n < 0) return SetError(GL_INVALID_VALUE);
    Flush();
    for (GLsizei i = 0; i < n; i++) {
        if (textures[i] == 0) continue;
        S.textures.erase(textures[i]);
        ForgetTexture(textures[i]);
        if (textures[i] == S.a.boundTexture) S.a.boundTexture = 0;
    }
    glDeleteTextures(n, textures);
}

void FixedGlBindTexture(GLenum target, GLuint texture) {
    if (!Compile({Op::BindTexture, {target, 0}, {GLint(texture)}, {}, 0}))
        DoBindTexture(target, texture);
}

// The client's pixels are read now, with the row alignment set now, as GL
// reads them when the call is compiled into a list.
void FixedGlTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const GLvoid* pixels) {
    Image image{target, level, internalformat,    width, height, border,
                format, type,  pixels != nullptr, {}};
    GLenum base = BaseFormat(internalformat);
    int in = Components(format);
    if (pixels && base && in && type == GL_UNSIGNED_BYTE && width > 0 && height > 0 &&
        width <= 1 << 16 && height <= 1 << 16) {
        size_t align = size_t(S.unpackAlignment);
        size_t row = (size_t(width) * size_t(in) + align - 1) / align * align;
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        image.pixels.resize(size_t(width) * size_t(height) * 4);
        size_t n = 0;
        for (GLsizei y = 0; y < height; y++)
            for (GLsizei x = 0; x < width; x++) {
                uint8_t rgba[4];
                Widen(bytes + size_t(y) * row + size_t(x) * size_t(in), format, rgba);
                n += Narrow(rgba, base, &image.pixels[n]);
            }
        image.pixels.resize(n);
    } else {
        image.hasPixels = false;
    }
    if (Compiling()) {
        S.compiling.list.images.push_back(std::move(image));
        Compile({Op::TexImage2D, {}, {}, {}, uint32_t(S.compiling.list.images.size() - 1)});
        if (S.compiling.mode == GL_COMPILE) return;
        DoTexImage2D(S.compiling.list.images.back());
        return;
    }
    DoTexImage2D(image);
}

void FixedGlTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                          GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) {
    Image part{target, level, 0, width, height, 0, format, type, pixels != nullptr, {}};
    part.xoffset = xoffset, part.yoffset = yoffset;
    int in = Components(format);
    // Widened to RGBA now; narrowed when made, to the level's format then.
    if (pixels && in && type == GL_UNSIGNED_BYTE && width > 0 && height > 0 && width <= 1 << 16 &&
        height <= 1 << 16) {
        size_t align = size_t(S.unpackAlignment);
        size_t row = (size_t(width) * size_t(in) + align - 1) / align * align;
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        part.pixels.resize(size_t(width) * size_t(height) * 4);
        for (GLsizei y = 0; y < height; y++)
            for (GLsizei x = 0; x < width; x++)
                Widen(bytes + size_t(y) * row + size_t(x) * size_t(in), format,
                      &part.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]);
    } else {
        part.hasPixels = false;
    }
    if (Compiling()) {
        S.compiling.list.images.push_back(std::move(part));
        Compile({Op::TexSubImage2D, {}, {}, {}, uint32_t(S.compiling.list.images.size() - 1)});
        if (S.compiling.mode == GL_COMPILE) return;
        DoTexSubImage2D(S.compiling.list.images.back());
        return;
    }
    DoTexSubImage2D(part);
}

void FixedGlTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (!Compile({Op::TexParameteri, {target, pname}, {param}, {}, 0}))
        DoTexParameteri(target, pname, param);
}

void FixedGlTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    if (!Compile({Op::TexEnvf, {target, pname}, {}, {param}, 0})) DoTexEnvf(target, pname, param);
}
