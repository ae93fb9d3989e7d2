// The GL side of the user's pictures: start their load once the built-in
// ones are in the table, take each between frames as it is ready, replace the
// sheet's pictures with the page's, stop the load on the way out.
#include "pictures/pictures.h"

#include <cstdlib> // free
#include <random>  // random_device
#include <GL/gl.h>

#include "shell/platform.h"

int PictureWindowSide = 0;

namespace {

// What the command line named; the strings are main's argv, kept for the run.
const char* const* GivenFiles = nullptr;
int GivenFileCount = 0;  // of them kept
int GivenFilesTotal = 0; // given, kept or not
const char* GivenFolder = nullptr;

// The load on its thread, as the frames see it.
bool Loading = false;
int LoadingSide = 0;

// The sheet's own pictures as the frames keep them, whether a thread of ours
// or the page hands them over.
struct OwnEntries {
    bool shown = false;              // the first has replaced the built-in pictures
    uint32_t left = 0;               // bit e: the sheet has left entry e since it was filled
    int lastShown = -1;              // the entry the sheet showed at the last frame
    unsigned char* handed = nullptr; // the page's, waiting for the next frame
};
OwnEntries Own;

// A texture of a picture image (level 0 and its mipmaps; null: the levels
// allocated, to be filled later), left bound, as UploadTexture leaves the
// built-in ones but for the minification: the levels keep a photo calm where
// the sheet shows it small.
uint32_t UploadPictureImage(const unsigned char* image, int side) {
    uint32_t name = NewTexture(GL_LINEAR_MIPMAP_LINEAR);
    int level = 0;
    for (int s = side;; s /= 2, ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
        if (image) image += size_t(s) * size_t(s) * 4;
        if (s == 1) break;
    }
    return name;
}

// A picture arriving is uploaded a band of rows a frame, into a texture the
// sheet does not show (the spare: the last one an entry gave up), and takes
// its entry once whole: a 1024 x 1024 picture and its levels in about 22
// frames, none of them longer for it.
constexpr size_t UploadBytesPerFrame = 256 * 1024;
struct Arriving {
    unsigned char* image = nullptr; // the picture image being uploaded, ours to free
    int side = 0;
    uint32_t texture = 0; // the texture it goes into
    int level = 0;        // where the next band starts
    int row = 0;
    size_t offset = 0; // of the band's first byte in `image`
    bool whole = false;
};
Arriving Upload;
uint32_t Spare = 0; // a texture of SpareSide an entry gave up, filled again next
int SpareSide = 0;

void BeginUpload(unsigned char* image, int side) {
    uint32_t texture = 0;
    if (Spare != 0 && SpareSide == side) {
        texture = Spare;
        Spare = 0;
    } else {
        texture = UploadPictureImage(nullptr, side);
    }
    Upload = Arriving{image, side, texture, 0, 0, 0, false};
}

// This frame's band; true once the whole image is in its texture.
bool UploadBand() {
    if (Upload.whole) return true;
    glBindTexture(GL_TEXTURE_2D, Upload.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    size_t budget = UploadBytesPerFrame;
    for (;;) {
        int s = Upload.side >> Upload.level;
        size_t rowBytes = size_t(s) * 4;
        int rows = int(budget / rowBytes);
        if (rows < 1) return false; // this frame's share is spent
        if (rows > s - Upload.row) rows = s - Upload.row;
        glTexSubImage2D(GL_TEXTURE_2D, Upload.level, 0, Upload.row, s, rows, GL_RGBA,
                        GL_UNSIGNED_BYTE, Upload.image + Upload.offset);
        budget -= size_t(rows) * rowBytes;
        Upload.offset += size_t(rows) * rowBytes;
        Upload.row += rows;
        if (Upload.row < s) continue;
        if (s == 1) return Upload.whole = true;
        ++Upload.level;
        Upload.row = 0;
    }
}

void DropUpload() {
    free(Upload.image);
    if (Upload.texture != 0) glDeleteTextures(1, &Upload.texture);
    Upload = Arriving{};
}

void ClearOwnPictures() {
    if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
    Textures.count = 1;
}

// Puts a new picture's texture on the sheet: the first in place of the
// built-in pictures, then after the others up to the table's capacity, then
// into the entry the sheet has left that it comes back to soonest. True when
// the sheet's pictures were replaced so.
bool PlacePicture(uint32_t name) {
    bool first = !Own.shown;
    if (first) {
        ClearOwnPictures();
        Own = OwnEntries{true, 0, -1, Own.handed};
    }
    if (Textures.count < TextureTableCapacity) {
        Textures.names[Textures.count++] = name;
        return first;
    }
    int entry = EntryToFill(Own.lastShown, Textures.count, Own.left);
    if (entry < 0) { // not asked for: nowhere to go
        glDeleteTextures(1, &name);
        return first;
    }
    // What the entry held becomes the spare the next picture is uploaded into.
    if (Spare != 0) glDeleteTextures(1, &Spare);
    Spare = Textures.names[entry];
    SpareSide = Upload.side;
    Textures.names[entry] = name;
    Own.left &= ~(uint32_t(1) << entry);
    return first;
}

// Whether the frames take a picture now: the table has room for one, or an
// entry the sheet left waits for its next.
bool WantPicture() {
    return !Upload.image && (!Own.shown || Textures.count < TextureTableCapacity ||
                             EntryToFill(Own.lastShown, Textures.count, Own.left) >= 0);
}

// Appends a decoded picture at once (the page's folder, and wherever no thread starts).
bool UploadAtOnce(unsigned char* image, void* context) {
    if (Textures.count < TextureTableCapacity)
        Textures.names[Textures.count++] = UploadPictureImage(image, *static_cast<int*>(context));
    free(image);
    return true;
}

// The sheet's pictures, after the font, at once: the load's, or the built-in
// ones when none loads.
void ReplaceAtOnce(PictureLoad load) {
    ClearOwnPictures();
    if (RunPictureLoad(load, UploadAtOnce, &load.side) > 0) return;
    char exeFolder[PicturePathCapacity];
    AppendBuiltInPictures(ExecutableFolder(exeFolder, sizeof exeFolder) ? exeFolder : nullptr);
}

// The texture side for the user's pictures here.
int OwnPictureSide() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return PictureSideFor(PictureWindowSide, PictureSide(largest));
}

uint64_t RandomSeed() {
    return (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
}

} // namespace

void SetPictureSources(const char* const* files, int fileCount, int filesGiven,
                       const char* folder) {
    GivenFiles = files;
    GivenFileCount = fileCount;
    GivenFilesTotal = filesGiven;
    GivenFolder = folder && *folder ? folder : nullptr;
}

void StartPictures() {
    StopPictures();
    if (GivenFilesTotal == 0 && !GivenFolder) return;
    PictureLoad load = {GivenFiles,       GivenFileCount, GivenFilesTotal,
                        GivenFolder,      true,           GivenFolder ? RandomSeed() : 0,
                        OwnPictureSide(), nullptr};
    if (!StartPictureThread(load)) {
        ReplaceAtOnce(load);
        return;
    }
    // The built-in pictures stay until the first of the user's is ready.
    Loading = true;
    LoadingSide = load.side;
}

bool ReceivePictures(int shownEntry) {
    if (shownEntry != Own.lastShown) {
        if (Own.lastShown >= 1) Own.left |= uint32_t(1) << Own.lastShown;
        Own.lastShown = shownEntry;
    }
    if (!Upload.image) {
        if (Own.handed) {
            BeginUpload(Own.handed, OwnPictureSide());
            Own.handed = nullptr;
        } else if (Loading) {
            bool over = false;
            unsigned char* image = TakeThreadPicture(WantPicture(), &over);
            if (over) Loading = false;
            if (image) BeginUpload(image, LoadingSide);
        }
        if (!Upload.image) return false;
    }
    if (!UploadBand()) return false;
    // Whole: it takes its place now, unless the sheet left none for it yet.
    if (Own.shown && Textures.count >= TextureTableCapacity &&
        EntryToFill(Own.lastShown, Textures.count, Own.left) < 0)
        return false;
    uint32_t name = Upload.texture;
    Upload.texture = 0;
    bool first = PlacePicture(name);
    free(Upload.image);
    Upload = Arriving{};
    return first;
}

bool PicturesLoading() {
    return Loading;
}

void StopPictures() {
    StopPictureThread();
    Loading = false;
    free(Own.handed);
    Own = OwnEntries{};
    DropUpload();
    if (Spare != 0) glDeleteTextures(1, &Spare);
    Spare = 0;
}

void ReplaceSheetPictures(const char* folder) {
    if (Textures.count < 1) return; // before start-up's load
    StopPictures();
    GivenFileCount = GivenFilesTotal = 0;
    ReplaceAtOnce({nullptr, 0, 0, folder, false, 0, OwnPictureSide(), nullptr});
}

bool PictureWanted() {
    return !Loading && !Own.handed && WantPicture();
}

void HandOverPicture(unsigned char* image) {
    free(Own.handed); // never more than one waits
    Own.handed = image;
}

void RestartHandedPictures() {
    free(Own.handed);
    Own = OwnEntries{};
    DropUpload();
}
