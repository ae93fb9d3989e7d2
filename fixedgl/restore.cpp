// A lost context made again: a browser may take WebGL away (a GPU reset, a
// phone short of memory) and hand back an empty context. The layer keeps
// what it needs to remake everything the program made through it (the
// texture images, the display lists' vertices, the real state it mirrors),
// so that the program draws on as if nothing had happened; the program's
// own names for its textures stay the same.
#include <cstring> // memcpy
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

void KeepTextureRows(GLuint texture, GLint level, GLint x, GLint y, GLsizei width,
                     GLsizei height, const std::vector<uint8_t>& packed) {
    auto kept = KeptImages.find(texture);
    if (kept == KeptImages.end()) return;
    auto found = kept->second.find(level);
    if (found == kept->second.end()) return;
    Image& image = found->second;
    size_t texel = packed.size() / (size_t(width) * size_t(height));
    size_t stride = size_t(image.width) * texel;
    if (!image.hasPixels) { // given empty: the rest stays as GL has it, zero
        image.pixels.assign(stride * size_t(image.height), 0);
        image.hasPixels = true;
    }
    for (GLsizei row = 0; row < height; row++)
        memcpy(&image.pixels[size_t(y + row) * stride + size_t(x) * texel],
               &packed[size_t(row) * size_t(width) * texel], size_t(width) * texel);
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
