// A picture of the user's own as a square RGBA texture image: the texture's
// side and the centre square a photo frame shows, the same on every platform
// whoever decodes the file (resources/decode*.cpp).
#include "resources/resources.h"

namespace {

constexpr int LargestSide = 1024;

} // namespace

int PictureSide(int maxTextureSize) {
    int side = LargestSide;
    while (side > 1 && side > maxTextureSize)
        side /= 2;
    return side;
}

SquareCrop CentreSquare(int width, int height) {
    int side = width < height ? width : height;
    return {(width - side) / 2, (height - side) / 2, side};
}
