// The picture decoder and resampler: Debian's stb_image and stb_image_resize,
// compiled once here. Only the formats the program offers are built in (TGA
// has no signature and would take many a text file for a picture), and files
// are read by the program itself, through the platform's regular-file open.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// A damaged JPEG leaves parts of stb's buffers unwritten that still reach the
// picture: zeroed, they give black there rather than whatever the heap held.
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(pointer, size) realloc(pointer, size)
#define STBI_FREE(pointer) free(pointer)
#include <cstdlib> // calloc, realloc, free
#include <stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
