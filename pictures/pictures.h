// Pictures: the user's own pictures (PNG, JPEG, WebP, HEIC, AVIF, BMP, GIF) that take
// the built-in ones' place on the sheet: their decoders, their orientation,
// the walk of a library, the order they are shown in, the thread that loads
// them and the hand-over to the texture table between frames. Above
// resources (the table, uploads) and the shell (files, folders, threads).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include "resources/resources.h"

// Up to 9 pictures beside the font in the table.
constexpr int MostSheetPictures = TextureTableCapacity - 1;
// A header that claims more is refused before decoding.
constexpr uint64_t MostPicturePixels = 64000000;
// A picture file larger than this is refused unread.
constexpr uint64_t MostPictureFileBytes = uint64_t(256) << 20;
// A library (--pictures FOLDER and its subfolders) is walked this many levels
// below the folder at most: deeper is no photo collection but a machine's tree.
constexpr int MostFolderDepth = 32;
// The walk stops after this many picture files (files of other kinds do not
// count) or this long, and says so in one line: a million photos is ten times
// the largest libraries people keep, and even a slow disk lists 100,000 in
// that time, while pictures never wait for a walk longer.
constexpr int MostLibraryPictures = 1000000;
constexpr int MostListingSeconds = 5;
// Candidates kept from the command line and from a folder; the sheet shows
// the first 9 that load, so a damaged file leaves room for the next.
constexpr int PictureCandidateCapacity = 32;

// The texture's side: 1024, or the largest power of two GL allows below it.
int PictureSide(int maxTextureSize);
// The centred square a photo frame shows of a width x height picture.
struct SquareCrop {
    int x, y, side;
};
SquareCrop CentreSquare(int width, int height);
// The EXIF Orientation (1 to 8) in a JPEG's APP1 segment data ("Exif\0\0",
// a TIFF header, its first IFD; either byte order); 1, as stored, when the
// segment has none or is damaged.
int ExifOrientation(const unsigned char* app1, size_t length);
// The same from the TIFF header on, as a PNG's eXIf chunk holds it.
int TiffOrientation(const unsigned char* tiff, size_t length);
// Stands a side x side RGBA square as a viewer shows a picture of that EXIF
// orientation: 2 mirrors it left to right, 3 turns it by 180 degrees, 4
// mirrors it top to bottom, 5 swaps rows and columns, 6 turns it a quarter
// clockwise, 7 swaps it across the other diagonal, 8 turns it a quarter
// anticlockwise; 1 (or any other value) copies it. The two must not overlap.
void OrientSquare(const unsigned char* stored, int side, int orientation, unsigned char* shown);
// Decodes a whole picture file held in memory into a side x side RGBA image
// (side * side * 4 bytes): its centre square, upright as a JPEG's EXIF
// orientation says (a HEIF's rotation and mirror, a JPEG's, PNG's or WebP's
// EXIF orientation), its colours turned into sRGB from its ICC profile when
// it has one, area-averaged (or, enlarged, bilinear), row 0 the
// picture's top at t = 0; alpha is a PNG's or WebP's own, 250 for every
// other picture. Null on success, else why it is no picture (a string that
// stays valid on the calling thread until its next call). Safe to call from
// several threads at once.
// In the page the browser has done all that, and a file is that image raw
// (decode_web.cpp; the page asks ondrel_web_picture_side() for the side).
const char* DecodePicture(const unsigned char* bytes, size_t length, int side, unsigned char* rgba);
// Reads a picture file (a regular file only) and decodes it into rgba as
// above, from the file as it is read where the format allows; null on
// success, else the reason, for a line naming the file.
const char* ReadPictureFile(const char* path, int side, unsigned char* rgba);

// The texture's side for a picture shown in a window of this larger side (a
// preview's small box): the least power of two that covers it, at most
// `largestSide` (PictureSide's); `largestSide` for a side of 0 (not known).
int PictureSideFor(int windowSide, int largestSide);

// Whether a file name ends in .png, .jpg, .jpeg, .webp, .heic, .heif, .avif,
// .bmp or .gif, in any case.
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

// Keeps the `capacity` least of the names offered, in byte order, in
// names[0..*count): the page's pictures are named by their zero-padded
// place, so this is the order they were given in.
void KeepInNameOrder(char (*names)[PicturePathCapacity], int* count, int capacity,
                     const char* name);

// A library's walk: calls `picture` with the path of each picture file
// (by its name) under `folder` and its subfolders, depth first in the
// system's order, until it returns false. Hidden files and folders are
// passed over, and so are folders deeper than MostFolderDepth and any folder
// the walk is already inside (a link back up). Stops at MostLibraryPictures
// or at `deadline` (a QueryCounter value).
enum class WalkEnd { Whole, TooManyPictures, TooLong, Stopped, Unreadable };
WalkEnd WalkLibrary(const char* folder, bool (*picture)(const char* path, void* context),
                    void* context, int64_t deadline);

// A picture's image as the frames take it: the side x side RGBA level 0,
// then each smaller level, half the side of the one before, down to 1 x 1,
// one after another (a texture's mipmaps, made where it was decoded).
int PictureLevelCount(int side);
size_t PictureImageBytes(int side);
// Fills the levels after the first from level 0, each the 2 x 2 mean of the
// one above: area averaging, exact for halving.
void MakePictureLevels(unsigned char* image, int side);

// The stop a decode on this thread looks at in its loops (a JPEG's progress
// monitor, PNG rows, GIF and BMP rows), so that a picture no longer wanted
// is left within a row or a scan: null, the default, never stops.
void SetDecodeStop(const std::atomic<bool>* stop);
bool DecodeStopped();
// The reason a decode gives when it stopped so.
constexpr const char* DecodeStoppedReason = "left unfinished (no longer wanted)";

// ---- Loading them -------------------------------------------------------------

// One load of the user's pictures: the files named, in their order, then the
// folder's pictures.
struct PictureLoad {
    const char* const* files; // kept, not copied
    int fileCount;
    int filesGiven;     // named, kept or not
    const char* folder; // null for none
    // True: the folder is a library, its subfolders walked, its pictures (by
    // name) picked at random by `seed`. False: the folder's files, all of
    // them, in their names' order (the page's).
    bool library;
    uint64_t seed;
    int side;                         // of the decoded images
    const std::atomic<bool>* stopped; // set when no more are wanted; null: never
};
// Reads and decodes the load's pictures one at a time, handing each image
// (malloc'd, side x side RGBA, now `deliver`'s to free) over as it is ready,
// until 9 are handed, the sources end or `deliver` returns false. Writes the
// lines on standard error: each file left out and why, a library that
// cannot be read or was cut short, more than 9 given, none that loads.
// Returns how many were handed over. Any thread.
int RunPictureLoad(const PictureLoad& load, bool (*deliver)(unsigned char* rgba, void* context),
                   void* context);
// Runs a load on a thread of its own (the folder's name is copied); false
// when no thread can be started (the page has none).
bool StartPictureThread(const PictureLoad& load);
// The main thread's end: the next image the thread finished (malloc'd, the
// caller's to free), or null. *over when it will hand over no more.
unsigned char* TakeThreadPicture(bool* over);
// No more is wanted: the thread stops at its next picture; an image waiting
// is freed. The thread is never waited for, so the process can end at once.
void StopPictureThread();

// The sources the command line names: files in their order, then a folder's
// pictures (its subfolders' too) in a random order at each start. Pointers
// are kept, not copied.
void SetPictureSources(const char* const* files, int fileCount, int filesGiven, const char* folder);
// The larger side of the window the pictures are shown in, for a preview's
// (0, the default: a full-size texture).
extern int PictureWindowSide;
// With sources set, starts loading the user's pictures on a thread of their
// own (at once where no thread starts), once LoadTextures has filled the
// table; one line on standard error for each file left out and why. Without,
// it does nothing, and the table stays as LoadTextures filled it.
void StartPictures();
// Between frames (the main thread, with GL): uploads the next picture that
// thread has finished, if any; the first takes the place of the built-in two.
// True when the sheet's pictures were replaced so. No GL call without sources.
bool ReceivePictures();
// Whether a load is under way: its thread has pictures to hand over yet, or may.
bool PicturesLoading();
// Replaces the sheet's pictures with every file in `folder` (the page's
// dropped pictures) in their names' order, at once; the built-in ones when
// none loads; the table keeps the font.
void ReplaceSheetPictures(const char* folder);
// Ends the load under way, if any (before the textures are released).
void StopPictures();

// Where pictures come from the page rather than a thread of ours: whether the
// frames want one now (an entry of the table to fill and none waiting), and
// handing one over (malloc'd, PictureImageBytes(side) with its levels made,
// at the side the page is told; the frames' to free from then on).
bool PictureWanted();
void HandOverPicture(unsigned char* image);

// ---- Between the native decoders (pictures/decode*.cpp) -------------------------

// The limits that bound a decode's work whatever a file holds, besides the
// 64 megapixels and 256 MB above. A JPEG stops past 100 scans, and fewer in
// a large picture, as each scan costs a pass over the whole picture: at most
// 1.5 G pixels in all its scans (23 scans at 64 megapixels, 62 at 24; a
// camera writes 1 scan, an encoder's progressive script about 10). A
// decoder's own memory stays within MostDecoderBytes.
constexpr int MostJpegScans = 100;
constexpr uint64_t MostJpegScanPixels = 1500000000;
constexpr uint64_t MostDecoderBytes = uint64_t(224) << 20;

// A picture file's bytes as a decoder reads them: held in memory, or read
// from an open file as the decoder asks for them.
struct PictureInput {
    const unsigned char* bytes; // null when reading `file`
    size_t length;              // the bytes held, or the file's size
    size_t at;                  // bytes taken so far
    std::FILE* file;
};
// Up to `count` bytes from where the input stands; how many came.
size_t ReadInput(PictureInput* input, void* to, size_t count);
// Passes over `count` bytes; false when the input ends first.
bool SkipInput(PictureInput* input, size_t count);

// What a format's decoder hands back: the centre square of the picture at
// the scale it was decoded at, as stored (before its orientation), and the
// ICC profile its colours are in. The caller frees both, whatever the
// decoder returns; a decoder never frees them itself.
struct SquareScaler;
struct SrgbTransform;
struct DecodedSquare {
    unsigned char* pixels; // side x side pixels of `channels` bytes, malloc'd
    int side;
    int channels;                     // 3, or 4 for the picture's own alpha
    int orientation;                  // EXIF, 1 for as stored
    unsigned char* profile = nullptr; // ICC, malloc'd; null: sRGB
    size_t profileBytes = 0;
    // Rows handed one at a time (StartSquare): averaged into the texture as
    // they come, or, no larger than it, kept in `pixels`; their colours
    // already turned into sRGB.
    SquareScaler* scaler = nullptr;
    SrgbTransform* transform = nullptr;
    unsigned char* row = nullptr; // one row's room for its colours
    bool rowsHanded = false;
    // The caller's side x side RGBA, which rows in order are averaged
    // straight into when the square needs no turn (it may then be written
    // to by a decode that fails); null: none.
    unsigned char* texture = nullptr;
};
// Frees what a decode left in the square (the caller's, whatever the result).
void ReleaseSquare(DecodedSquare* square);
// Starts a square of `side` pixels a side and `channels` bytes a pixel whose
// rows come one at a time (PutSquareRow), in any order, each once. When it is
// larger than the texture's side (`texture`), the rows are area-averaged into
// the texture as they come and the square is never held whole: a large PNG,
// GIF or BMP costs its texture, not its picture. False when out of memory.
// `ordered`: the rows will come top to bottom (then only two texture rows of
// sums are kept).
bool StartSquare(DecodedSquare* square, int side, int channels, int texture, bool ordered);
// Hands row y (0 the top) of the square: `side` pixels of `channels` bytes.
void PutSquareRow(DecodedSquare* square, int y, const unsigned char* row);
// The area-averaging scaler behind it, pure: a square of `from` pixels a
// side into one of `to` (no larger), in linear light as stb's resampler
// does, alpha-weighted when there is alpha.
// Rows in order may be averaged straight into `into` (to x to RGBA, the
// caller's), else into the scaler's own.
SquareScaler* NewSquareScaler(int from, int to, int channels, bool ordered,
                              unsigned char* into = nullptr);
void ScaleSquareRow(SquareScaler* scaler, int y, const unsigned char* row);
// The result as RGBA, `opaque` the alpha of a picture without its own.
void FinishSquareScaler(SquareScaler* scaler, unsigned char opaque, unsigned char* rgba);
void FreeSquareScaler(SquareScaler* scaler);
// A larger profile is not read: the largest real ones (printers' tables) are a few MB.
constexpr size_t MostProfileBytes = size_t(4) << 20;
// Keeps a copy of an ICC profile for the square; a profile too large, or no
// memory for it, is ignored as a damaged one is.
void KeepProfile(DecodedSquare* square, const unsigned char* profile, size_t length);
// Turns `count` pixels of `channels` bytes (3 RGB, 4 RGBA, the alpha kept)
// from the ICC profile's colours into sRGB, in place. False, the pixels
// untouched, when the profile cannot be read or is not an RGB one: the
// picture is then shown as stored.
bool ConvertToSrgb(const unsigned char* profile, size_t length, unsigned char* pixels, size_t count,
                   int channels);
// The same made once for many rows: null when the profile cannot be used.
SrgbTransform* OpenSrgbTransform(const unsigned char* profile, size_t length, int channels);
void TransformToSrgb(SrgbTransform* transform, unsigned char* pixels, size_t count);
void CloseSrgbTransform(SrgbTransform* transform);
// Allocates square->pixels for a square of that side and channels; false when out of memory.
bool AllocateSquare(DecodedSquare* square, int side, int channels);
// Null when a width x height picture is within the 64 megapixels, else the reason.
const char* PixelLimitReason(uint64_t width, uint64_t height);
// The reason for a picture that would take a decoder past MostDecoderBytes.
const char* DecoderMemoryReason();
// A reason that holds numbers, written into the calling thread's own buffer.
const char* FormatReason(const char* format, ...);

// The formats' decoders, each reading its file from the start: null and the
// square, or the reason the picture cannot be shown (square->pixels then
// null). `side` is the texture's: a decoder that can scale while decoding
// stops at a square no smaller than it.
const char* DecodeJpeg(PictureInput* input, int side, DecodedSquare* square);
const char* DecodePng(PictureInput* input, int side, DecodedSquare* square);
const char* DecodeGif(PictureInput* input, int side, DecodedSquare* square);
const char* DecodeBmp(PictureInput* input, int side, DecodedSquare* square);
const char* DecodeWebp(const unsigned char* bytes, size_t length, int side, DecodedSquare* square);
const char* DecodeHeif(PictureInput* input, int side, DecodedSquare* square);
// Whether the first bytes are those of a HEIF file (HEIC, AVIF and their
// kin): an 'ftyp' box whose brands name one libheif reads.
bool IsHeif(const unsigned char* head, size_t length);
