// Decodes picture files as the program does, one after another, at the
// texture's side (1024, or the second argument): each file's verdict and the
// CPU time it took. Run under /usr/bin/time -v for the peak memory.
//   read_picture FILE [SIDE]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_picture FILE [SIDE]\n");
        return 2;
    }
    int side = argc > 2 ? std::atoi(argv[2]) : PictureSide(16384);
    std::vector<unsigned char> rgba(size_t(side) * size_t(side) * 4);
    std::clock_t start = std::clock();
    const char* reason = ReadPictureFile(argv[1], side, rgba.data());
    double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s: %s; %.3f s of CPU\n", argv[1], reason ? reason : "shown", seconds);
    return reason ? 1 : 0;
}
