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
#include <stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
