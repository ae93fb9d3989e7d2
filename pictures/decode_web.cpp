// The user's own pictures in the page: the browser decodes them (the format,
// the EXIF orientation, the centre square and the scaling are its work, in
// web/index.html), and the files the program reads are the results, raw
// side x side RGBA with the alpha already given. The page asks here for the
// side, so its pictures fit the texture the program makes of them.
#include "pictures/pictures.h"

#include <cstdio>  // snprintf, fread
#include <cstdlib> // malloc, free
#include <cstring> // memcpy
#include <GL/gl.h>
#include <emscripten.h> // EMSCRIPTEN_KEEPALIVE

#include "shell/platform.h"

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

const char* ReadPictureFile(const char* path, int side, unsigned char* rgba) {
    FILE* file = OpenRegularFile(path);
    if (!file) return "cannot be opened";
    size_t expected = size_t(side) * size_t(side) * 4;
    // One byte more than a picture holds tells a longer file from a whole one.
    unsigned char* bytes = static_cast<unsigned char*>(malloc(expected + 1));
    size_t length = bytes ? fread(bytes, 1, expected + 1, file) : 0;
    fclose(file);
    const char* reason =
        bytes ? DecodePicture(bytes, length, side, rgba) : "out of memory while reading it";
    free(bytes);
    return reason;
}

// The texture's side, as the program loads the page's pictures at it.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_picture_side() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return PictureSide(largest);
}
