// Decodes picture files as the program does, one after another, at the
// texture's side (1024, or the last argument when it is a number): each
// file's verdict and the CPU time it took, and their total. Run under
// /usr/bin/time -v for the peak memory.
//   read_picture FILE... [SIDE]
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_picture FILE... [SIDE]\n");
        return 2;
    }
    int files = argc - 1, side = PictureSide(16384);
    if (argc > 2 && std::isdigit(static_cast<unsigned char>(argv[argc - 1][0])))
        side = std::atoi(argv[argc - 1]), --files;
    std::vector<unsigned char> rgba(size_t(side) * size_t(side) * 4);
    double total = 0;
    int refused = 0;
    for (int i = 1; i <= files; ++i) {
        std::clock_t start = std::clock();
        const char* reason = ReadPictureFile(argv[i], side, rgba.data());
        double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        total += seconds;
        refused += reason != nullptr;
        std::printf("%s: %s; %.3f s of CPU\n", argv[i], reason ? reason : "shown", seconds);
    }
    if (files > 1) std::printf("all %d: %.3f s of CPU\n", files, total);
    return refused ? 1 : 0;
}
