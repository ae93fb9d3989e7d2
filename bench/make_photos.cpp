// Writes large photo-like JPEG files for the pictures' memory benchmark
// (scripts/bench --pictures): smooth colour fields with fine grain, so they
// compress as photos do, not as flat colour.
//   make_photos FOLDER COUNT WIDTH HEIGHT [png]
// With png: PNG files instead (photo-N.png), quickly compressed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

int main(int argc, char** argv) {
    const bool png = argc == 6 && std::string(argv[5]) == "png";
    if (argc != 5 && !png) {
        std::fprintf(stderr, "usage: make_photos FOLDER COUNT WIDTH HEIGHT [png]\n");
        return 2;
    }
    std::string folder = argv[1];
    int count = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if (count <= 0 || width <= 0 || height <= 0) return 2;
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    uint32_t grain = 12345;
    for (int n = 0; n < count; ++n) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
                double u = double(x) / width, v = double(y) / height;
                for (int c = 0; c < 3; ++c) {
                    grain = grain * 1664525u + 1013904223u;
                    double wave = std::sin(u * (7 + c + n) + v * (3 + n) + c) * 0.5 + 0.5;
                    p[c] = (unsigned char)(wave * 220 + (grain >> 28));
                }
            }
        std::string path = folder + "/photo-" + std::to_string(n + 1) + (png ? ".png" : ".jpg");
        stbi_write_png_compression_level = 1;
        if (png ? !stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3)
                : !stbi_write_jpg(path.c_str(), width, height, 3, pixels.data(), 90)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
