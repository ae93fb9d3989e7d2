// The user's own pictures in the page: the browser decodes them (the format,
// the EXIF orientation, the centre square and the scaling are its work, in
// web/index.html), and the files the program reads are the results, raw
// side x side RGBA with the alpha already given. The page asks here for the
// side, so its pictures fit the texture the program makes of them.
#include "resources/resources.h"

#include <cstdio>  // snprintf
#include <cstring> // memcpy
#include <GL/gl.h>
#include <emscripten.h> // EMSCRIPTEN_KEEPALIVE

namespace {

char Reason[160];

} // namespace

const char* DecodePicture(const unsigned char* bytes, size_t length, int side,
                          unsigned char* rgba) {
    size_t expected = size_t(side) * size_t(side) * 4;
    if (length != expected) {
        snprintf(Reason, sizeof Reason, "%zu bytes, not the %zu of a %d x %d picture from the page",
                 length, expected, side, side);
        return Reason;
    }
    memcpy(rgba, bytes, length);
    return nullptr;
}

// The texture's side, as the program loads the page's pictures at it.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_picture_side() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return PictureSide(largest);
}
