// The user's own pictures in the page: the browser decodes them (the format,
// the orientation, the colours, the centre square and the scaling are its
// work, in web/index.html), one at a time as the frames want them, and hands
// each over here as side x side RGBA with the alpha already given, in memory
// the page took from the program's heap; the program owns it from then on.
// The page asks here for the side, so its pictures fit the texture the
// program makes of them. Raw files of that form are read too (DecodePicture).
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

// Whether the frames want a picture now: an entry of the table to fill.
extern "C" EMSCRIPTEN_KEEPALIVE int ondrel_web_picture_wanted() {
    return PictureWanted() ? 1 : 0;
}

// The bytes the page allocates for a picture of that side (its smaller
// levels made here).
extern "C" EMSCRIPTEN_KEEPALIVE size_t ondrel_web_picture_bytes(int side) {
    return PictureImageBytes(side);
}

// The page has written level 0 of `image` (from the heap, PictureImageBytes);
// the program makes the rest and takes it over.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_hand_over(unsigned char* image, int side) {
    MakePictureLevels(image, side);
    HandOverPicture(image);
}

// The first picture of a new list: it replaces the sheet's pictures, the
// old list's and one of theirs handed over and not yet shown alike.
extern "C" EMSCRIPTEN_KEEPALIVE void ondrel_web_first_picture(unsigned char* image, int side) {
    RestartHandedPictures();
    ondrel_web_hand_over(image, side);
}
