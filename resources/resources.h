// Resources: 128 x 128, 24-bit BMP pictures read into RGBA textures with an
// alpha channel derived from the colours, the folders they are looked for in,
// and the table that holds them. Above the shell only (files, folders, the
// executable's folder). The user's own pictures are pictures/'s.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>

constexpr int BmpSide = 128;
constexpr long BmpPixelOffset = 54;                     // the header is skipped unread
constexpr size_t BmpPixelBytes = BmpSide * BmpSide * 3; // 49,152
constexpr size_t TextureImageBytes = BmpSide * BmpSide * 4;

constexpr int TextureTableCapacity = 10;
struct TextureTable {
    uint32_t names[TextureTableCapacity]; // 0 for a file that failed to open
    int32_t count;
};
extern TextureTable Textures;

// Turns the pixel bytes of a file (those from offset 54 on, `length` of them,
// at most 49,152 used) into a 128 x 128 RGBA image, row 0 at t = 0. Bytes
// missing past the end count as -1. alphaValue < 0 selects the mean rule.
void DecodeBmpPixels(const unsigned char* pixels, size_t length, int alphaValue, int threshold,
                     unsigned char* rgba);

// Reads a file's pixel bytes (never more than 49,152, whatever the file holds
// or its header claims) and decodes them into rgba. False, rgba untouched,
// when the file cannot be opened; only a regular file (or a link to one) can:
// a pipe, device, socket or folder counts as missing.
bool ReadBmpFile(const char* fileName, int alphaValue, int threshold, unsigned char* rgba);

// A new RGBA texture of the file, left bound with unpack alignment 1 and the
// environment GL_MODULATE; 0, with no GL call at all, when the file cannot be opened.
uint32_t LoadBmpTexture(const char* fileName, int alphaValue, int threshold);
// Where a picture is looked for, first to last: the working directory (so a
// file there always wins), the executable's folder, and the installed data
// folder relative to it (and, when none of them has it, the folder a setup
// program recorded: InstalledFolder). Writes the path of candidate `index` into `path`;
// false when that candidate does not exist (no executable folder) or does
// not fit in `size` bytes.
constexpr int PictureCandidateCount = 3;
constexpr size_t PicturePathCapacity = 4096;  // Linux's PATH_MAX; longer paths are not tried
extern const char DataFolderFromExecutable[]; // "../share/ondrel" for <prefix>/bin
bool PictureCandidate(int index, const char* exeFolder, const char* fileName, char* path,
                      size_t size);

// Appends "font.bmp", "morvash128.bmp" and "tiskcolor128.bmp", each from the
// first candidate folder that has it, a 0 for each found nowhere; stops at
// the table's capacity. LoadTexturesFrom takes the executable's folder (null
// for none); LoadTextures asks the shell for it.
void LoadTexturesFrom(const char* exeFolder);
void LoadTextures();
// Deletes the table's textures; count and names are left as they are.
void ReleaseTextures();

// A new RGBA texture of a side x side image (row 0 at t = 0), left bound,
// with unpack alignment 1, the environment GL_MODULATE and linear filters.
uint32_t UploadTexture(const unsigned char* rgba, int side);
// A new texture without an image, left bound, set up as UploadTexture's but
// for its minification filter (a GL enum).
uint32_t NewTexture(int minFilter);
// Appends the two built-in pictures after the font, as LoadTextures does.
void AppendBuiltInPictures(const char* exeFolder);
