// Resources: 128 x 128, 24-bit BMP pictures read into RGBA textures with an
// alpha channel derived from the colours, the folders they are looked for in,
// and the table that holds them; and the user's own pictures (PNG, JPEG, BMP,
// GIF) that replace the two built-in ones on the sheet. Above the shell only
// (files, folders, executable's folder).
#pragma once

#include <cstddef>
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

// ---- The user's own pictures --------------------------------------------------

// Up to 9 pictures beside the font in the table.
constexpr int MostSheetPictures = TextureTableCapacity - 1;
// A header that claims more is refused before decoding.
constexpr uint64_t MostPicturePixels = 64000000;
// A picture file larger than this is refused unread.
constexpr uint64_t MostPictureFileBytes = uint64_t(256) << 20;
// A folder is listed up to this many entries, never read whole.
constexpr int MostFolderEntries = 1000;
// Candidates kept from the command line and from a folder; the sheet shows
// the first 9 that load, so a damaged file leaves room for the next.
constexpr int PictureCandidateCapacity = 32;
constexpr size_t PictureNameCapacity = 1024; // a file name's UTF-8 bytes, Windows' longest included

// The texture's side: 1024, or the largest power of two GL allows below it.
int PictureSide(int maxTextureSize);
// The centred square a photo frame shows of a width x height picture.
struct SquareCrop {
    int x, y, side;
};
SquareCrop CentreSquare(int width, int height);
// Decodes a whole picture file held in memory into a side x side RGBA image
// (side * side * 4 bytes): its centre square, area-averaged (or, enlarged,
// bilinear), row 0 the picture's top at t = 0; alpha is a PNG's own, 250
// for every other picture. Null on success, else why it is no picture.
const char* DecodePicture(const unsigned char* bytes, size_t length, int side, unsigned char* rgba);
// Reads a picture file (a regular file only) and decodes it into rgba as
// above; null on success, else the reason, for a line naming the file.
const char* ReadPictureFile(const char* path, int side, unsigned char* rgba);

// Whether a file name ends in .png, .jpg, .jpeg, .bmp or .gif, in any case.
bool HasPictureExtension(const char* name);
// The order pictures are tried in: a uniform random choice of at most
// `capacity` of `count` candidates (seen one at a time, `count` not known
// ahead), in a random order. Fed by PickerSee, read by PickerOrder.
struct PicturePicker {
    uint64_t state; // the random source, apart from the program's generator
    int seen;       // candidates offered so far
    int kept;       // candidates held, at most the capacity
};
void PickerStart(PicturePicker* picker, uint64_t seed);
// Offers candidate number picker->seen; returns the slot to store it in, or -1 to drop it.
int PickerSee(PicturePicker* picker);
// Shuffles the kept slots' order into `order` (picker->kept entries).
void PickerOrder(PicturePicker* picker, int* order);

// The sources the command line names: files in their order, then a folder's
// pictures in a random order at each start. Pointers are kept, not copied.
void SetPictureSources(const char* const* files, int fileCount, int filesGiven, const char* folder);
// With sources set, LoadTextures loads them after the font instead of the two
// built-in pictures (those still when none loads), one line on standard
// error for each file left out and why; without, it loads exactly as before.
// Replaces the sheet's pictures with every file in `folder` (the page's
// dropped pictures), the built-in ones when none loads; the table keeps the font.
void ReplaceSheetPictures(const char* folder);
