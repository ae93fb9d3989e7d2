// The resampler of the user's pictures: Debian's stb_image_resize, compiled
// once here. It reads no file; the pictures' decoders are libraries of their
// own (pictures/decode*.cpp).
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
