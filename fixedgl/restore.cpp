// A lost context made again: a browser may take WebGL away (a GPU reset, a
// phone short of memory) and hand back an empty context. The layer keeps
// what it needs to remake everything the program made through it (the
// texture images, the display lists' vertices, the real state it mirrors),
// so that the program draws on as if nothing had happened; the program's
// own names for its textures stay the same.
#include <algorithm> // copy
#include <map>

#include "fixedgl/layer.h"

namespace fixedgl {

namespace {

// Every texture's images by level, as last given.
std::unordered_map<GLuint, std::map<GLint, Image>> KeptImages;

void SetReal(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

} // namespace

void KeepTextureImage(GLuint texture, const Image& image) {
    KeptImages[texture][image.level] = image;
}

void KeepTexturePart(GLuint texture, const Image& part, GLenum base) {
    Image& kept = KeptImages[texture][part.level];
    const size_t texel = base == GL_RGBA              ? 4
                         : base == GL_RGB             ? 3
                         : base == GL_LUMINANCE_ALPHA ? 2
                                                      : 1;
    if (!kept.hasPixels) {
        kept.pixels.assign(size_t(kept.width) * size_t(kept.height) * texel, 0);
        kept.hasPixels = true;
    }
    for (GLsizei y = 0; y < part.height; y++)
        std::copy(part.pixels.begin() + long(size_t(y) * size_t(part.width) * texel),
                  part.pixels.begin() + long(size_t(y + 1) * size_t(part.width) * texel),
                  kept.pixels.begin() +
                      long((size_t(part.yoffset + y) * size_t(kept.width) + size_t(part.xoffset)) *
                           texel));
}

void ForgetTexture(GLuint texture) {
    KeptImages.erase(texture);
}

} // namespace fixedgl

using namespace fixedgl;

GLboolean FixedGlRestoreContext() {
    // The layer's own objects: the program and the batch's buffers.
    S.batch.Clear();
    S.ready = false;
    EnsureReady();

    // The program's textures, under their old names.
    for (auto& [name, info] : S.textures) {
        if (name != 0) RemakeTexture(name);
        glBindTexture(GL_TEXTURE_2D, name);
        auto kept = KeptImages.find(name);
        if (kept != KeptImages.end())
            for (const auto& [level, image] : kept->second) {
                GLenum base = info.levels[level].format;
                if (base == 0) continue;
                glTexImage2D(GL_TEXTURE_2D, level, GLint(base), image.width, image.height, 0, base,
                             GL_UNSIGNED_BYTE, image.hasPixels ? image.pixels.data() : nullptr);
            }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(info.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(info.magFilter));
    }
    glBindTexture(GL_TEXTURE_2D, S.a.boundTexture);

    // The display lists' buffers: the vertices are kept; the flat copy and
    // the indices are made again when next drawn.
    for (auto& [name, list] : S.lists) {
        list.vertexBuffer = list.vertices.empty() ? 0 : UploadVertices(list.vertices);
        list.flatBuffer = 0;
        list.indexBuffer = 0;
        list.indicesSent = list.indices.empty();
    }

    // The real state the layer mirrors.
    const Attribs& a = S.a;
    SetReal(GL_BLEND, a.blend);
    SetReal(GL_DEPTH_TEST, a.depthTest);
    SetReal(GL_DITHER, a.dither);
    glBlendFunc(a.blendSrc, a.blendDst);
    glDepthMask(a.depthMask);
    glClearColor(a.clearColor[0], a.clearColor[1], a.clearColor[2], a.clearColor[3]);
    glViewport(DevicePixels(a.viewport[0]), DevicePixels(a.viewport[1]),
               DevicePixels(a.viewport[2]), DevicePixels(a.viewport[3]));
    return ContextGone() ? GL_FALSE : GL_TRUE;
}
