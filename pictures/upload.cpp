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
bool OwnShown = false; // its first picture has replaced the built-in ones

// Appends a decoded picture at once (the page's, and wherever no thread starts).
bool UploadAtOnce(unsigned char* rgba, void* context) {
    if (Textures.count < TextureTableCapacity)
        Textures.names[Textures.count++] = UploadTexture(rgba, *static_cast<int*>(context));
    free(rgba);
    return true;
}

// The sheet's pictures, after the font, at once: the load's, or the built-in
// ones when none loads.
void ReplaceAtOnce(PictureLoad load) {
    if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
    Textures.count = 1;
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
    OwnShown = false;
}

bool ReceivePictures() {
    if (!Loading) return false;
    bool over = false;
    unsigned char* rgba = TakeThreadPicture(&over);
    if (over) Loading = false;
    if (!rgba) return false;
    bool first = !OwnShown;
    if (first) {
        if (Textures.count > 1) glDeleteTextures(Textures.count - 1, Textures.names + 1);
        Textures.count = 1;
        OwnShown = true;
    }
    UploadAtOnce(rgba, &LoadingSide);
    return first;
}

bool PicturesLoading() {
    return Loading;
}

void StopPictures() {
    StopPictureThread();
    Loading = false;
}

void ReplaceSheetPictures(const char* folder) {
    if (Textures.count < 1) return; // before start-up's load
    StopPictures();
    GivenFileCount = GivenFilesTotal = 0;
    ReplaceAtOnce({nullptr, 0, 0, folder, false, 0, OwnPictureSide(), nullptr});
}
