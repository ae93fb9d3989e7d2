// Loading the user's pictures apart from the frames: the files named, then a
// library's pictures picked as its walk goes (or the page's in their order),
// each read and decoded in turn and handed over as a side x side image; on a
// thread of its own where there are threads, so the window animates
// meanwhile. No GL here: the frames upload what is handed over (textures.cpp).
#include "pictures/pictures.h"

#include <cerrno>             // errno
#include <chrono>             // seconds, milliseconds
#include <cstdint>            // UINT32_MAX, INT64_MAX
#include <condition_variable> // condition_variable
#include <cstdio>             // fprintf, snprintf
#include <cstdlib>            // malloc, free
#include <cstring>            // strlen, memcpy
#include <memory>             // shared_ptr
#include <mutex>              // mutex, lock_guard, unique_lock

#include "shell/platform.h"

namespace {

// One load under way: where its images go, and the paths a folder offered.
struct Loader {
    const PictureLoad& load;
    bool (*deliver)(unsigned char* rgba, void* context);
    void* context;
    unsigned char* rgba; // the next image's memory, taken when a picture is decoded
    int loaded;
    bool stopped;
    char (*paths)[PicturePathCapacity]; // PictureCandidateCapacity of them
    PicturePicker picker;
    int kept; // in name order
};

bool Going(const Loader* loader) {
    return !loader->stopped && !(loader->load.stopped && loader->load.stopped->load()) &&
           loader->loaded < MostSheetPictures;
}

void TryPicture(Loader* loader, const char* path) {
    if (!Going(loader)) return;
    if (!loader->rgba)
        loader->rgba = static_cast<unsigned char*>(malloc(PictureImageBytes(loader->load.side)));
    if (!loader->rgba) {
        fprintf(stderr, "ondrel: no memory for the pictures\n");
        loader->stopped = true;
        return;
    }
    if (const char* reason = ReadPictureFile(path, loader->load.side, loader->rgba)) {
        fprintf(stderr, "ondrel: %s: %s; left out\n", path, reason);
        return;
    }
    MakePictureLevels(loader->rgba, loader->load.side);
    unsigned char* rgba = loader->rgba;
    loader->rgba = nullptr; // the receiver's now
    ++loader->loaded;
    if (!loader->deliver(rgba, loader->context)) loader->stopped = true;
}

bool OfferPicked(const char* path, void* context) {
    Loader* loader = static_cast<Loader*>(context);
    int slot = PickerSee(&loader->picker);
    if (slot >= 0) memcpy(loader->paths[slot], path, strlen(path) + 1);
    return !(loader->load.stopped && loader->load.stopped->load());
}

// A library: its subfolders' pictures too, a uniform choice in a random order.
int TryLibrary(Loader* loader, const char* folder) {
    PickerStart(&loader->picker, loader->load.seed);
    int64_t deadline = QueryCounter() + MostListingSeconds * QueryCounterFrequency();
    WalkEnd end = WalkLibrary(folder, OfferPicked, loader, deadline);
    if (end == WalkEnd::Unreadable) {
        char text[128];
        fprintf(stderr, "ondrel: %s: the folder cannot be read (%s)\n", folder,
                SystemErrorText(errno, text, sizeof text));
        return 0;
    }
    if (end == WalkEnd::TooManyPictures)
        fprintf(stderr,
                "ondrel: %s: more than %d pictures; only the first %d found are looked at\n",
                folder, MostLibraryPictures, MostLibraryPictures);
    if (end == WalkEnd::TooLong)
        fprintf(stderr,
                "ondrel: %s: still listing after %d seconds; only the %d pictures found by then "
                "are looked at\n",
                folder, MostListingSeconds, loader->picker.seen);
    int order[PictureCandidateCapacity];
    PickerOrder(&loader->picker, order);
    for (int i = 0; i < loader->picker.kept; ++i)
        TryPicture(loader, loader->paths[order[i]]);
    return loader->picker.seen;
}

struct NameListing {
    Loader* loader;
    const char* folder;
    int entries;
};

bool OfferNamed(const FolderEntry& entry, void* context) {
    NameListing* listing = static_cast<NameListing*>(context);
    ++listing->entries;
    char path[PicturePathCapacity];
    int length = snprintf(path, sizeof path, "%s/%s", listing->folder, entry.name);
    if (length >= 0 && size_t(length) < sizeof path)
        KeepInNameOrder(listing->loader->paths, &listing->loader->kept, PictureCandidateCapacity,
                        path);
    return true;
}

// The page's folder: every file, in the order of their names.
int TryNamed(Loader* loader, const char* folder) {
    NameListing listing = {loader, folder, 0};
    if (!ListFolder(folder, OfferNamed, &listing)) {
        char text[128];
        fprintf(stderr, "ondrel: %s: the folder cannot be read (%s)\n", folder,
                SystemErrorText(errno, text, sizeof text));
        return 0;
    }
    for (int i = 0; i < loader->kept; ++i)
        TryPicture(loader, loader->paths[i]);
    return listing.entries;
}

// ---- A library on a thread of its own ----

// A library that cannot be read, or has nothing that loads, is looked for
// again after this long; one of 9 or fewer pictures, which all stay on the
// sheet, is walked again after this long to see whether it grew.
constexpr int LookAgainSeconds = 10;
constexpr int SmallLibrarySeconds = 60;
// Shutting down waits this long at most for the thread to end in order
// (a decode sees the stop within a row); past it the process ends anyway.
constexpr int ThreadEndMilliseconds = 200;

// The hand-over between the thread and the frames: at most one image waits,
// so the thread decodes the next while the frames upload the last, and no
// more. Both ends hold it; whichever lets go last frees it, so the process
// may end with the thread still decoding and nothing it uses destroyed.
struct Handover {
    PictureLoad load;
    char folder[PicturePathCapacity];
    std::atomic<bool> stopped{false};
    std::mutex lock;
    std::condition_variable taken; // an image taken, or the stop
    std::condition_variable ended;
    unsigned char* ready = nullptr; // an image waiting for the frames
    bool over = false;              // the thread hands over no more
    ~Handover() { free(ready); }
};
// The frames' end (a std::shared_ptr holds no lock at exit, and the
// thread's end keeps the hand-over alive while it runs).
std::shared_ptr<Handover> Current;

bool HandOver(unsigned char* rgba, void* context) {
    Handover* handover = static_cast<Handover*>(context);
    std::unique_lock<std::mutex> hold(handover->lock);
    handover->taken.wait(hold, [handover] { return !handover->ready || handover->stopped; });
    if (handover->stopped) {
        free(rgba);
        return false;
    }
    handover->ready = rgba;
    return true;
}

bool SlotFree(Handover* handover) {
    std::lock_guard<std::mutex> hold(handover->lock);
    return !handover->ready;
}

// Sleeps up to `seconds`; false when the load was stopped meanwhile.
bool Rest(Handover* handover, int seconds) {
    std::unique_lock<std::mutex> hold(handover->lock);
    return !handover->taken.wait_for(hold, std::chrono::seconds(seconds),
                                     [handover] { return handover->stopped.load(); });
}

// A pass's pictures: the files named are items 0 to fileCount - 1, the
// folder's the items after them, their paths (below the folder) kept one
// after another in one arena, so a library of 100,000 costs a few MB.
struct Library {
    explicit Library(Handover* given)
        : handover(given), load(given->load),
          folderLength(given->load.folder ? strlen(given->load.folder) : 0) {}
    Handover* handover;
    const PictureLoad& load;
    size_t folderLength;
    char* arena = nullptr;
    size_t arenaUsed = 0, arenaSize = 0;
    uint32_t* starts = nullptr; // where each folder picture's path begins
    int pictures = 0, startsCapacity = 0;
    PassOrder pass;
    bool streaming = false;              // decoding while the walk goes on
    int64_t walkStart = 0, decoding = 0; // the counter's, to time the walk alone
    bool walkTooLong = false;
    bool folderMissing = false; // said so; said again once found and lost again
    bool saidTooMany = false, saidTooLong = false;
    int shownThisPass = 0;
    unsigned char* image = nullptr; // the next picture's memory
};

bool Stopped(const Library* library) {
    return library->handover->stopped.load();
}

bool KeepPath(Library* library, const char* below) {
    size_t length = strlen(below) + 1;
    if (library->arenaUsed + length > library->arenaSize) {
        size_t size = library->arenaSize ? library->arenaSize : 64 * 1024;
        while (library->arenaUsed + length > size)
            size *= 2;
        void* grown = realloc(library->arena, size);
        if (!grown) return false;
        library->arena = static_cast<char*>(grown);
        library->arenaSize = size;
    }
    if (library->pictures == library->startsCapacity) {
        int capacity = library->startsCapacity ? library->startsCapacity * 2 : 1024;
        void* grown = realloc(library->starts, size_t(capacity) * sizeof(uint32_t));
        if (!grown) return false;
        library->starts = static_cast<uint32_t*>(grown);
        library->startsCapacity = capacity;
    }
    if (library->arenaUsed > UINT32_MAX - length) return false;
    memcpy(library->arena + library->arenaUsed, below, length);
    library->starts[library->pictures++] = uint32_t(library->arenaUsed);
    library->arenaUsed += length;
    return true;
}

// The path of a pass's item, in `path`; false when it does not fit.
bool ItemPath(const Library* library, uint32_t item, char* path, size_t size) {
    const PictureLoad& load = library->load;
    int length = uint32_t(load.fileCount) > item
                     ? snprintf(path, size, "%s", load.files[item])
                     : snprintf(path, size, "%s/%s", load.folder,
                                library->arena + library->starts[item - uint32_t(load.fileCount)]);
    return length >= 0 && size_t(length) < size;
}

void SayFolderGone(Library* library, int error) {
    if (library->folderMissing) return;
    library->folderMissing = true;
    char text[128];
    fprintf(stderr,
            "ondrel: %s: the folder cannot be read (%s); the pictures shown stay, and it is "
            "looked for again\n",
            library->load.folder, SystemErrorText(error, text, sizeof text));
}

enum class Turn { Shown, LeftOut, FolderGone, Stop };

// Decodes one item and hands it to the frames, waiting for them to want it.
Turn ShowItem(Library* library, uint32_t item) {
    char path[PicturePathCapacity];
    if (!ItemPath(library, item, path, sizeof path)) return Turn::LeftOut;
    int side = library->load.side;
    if (!library->image)
        library->image = static_cast<unsigned char*>(malloc(PictureImageBytes(side)));
    if (!library->image) {
        fprintf(stderr, "ondrel: %s: no memory for it; left out\n", path);
        return Turn::LeftOut;
    }
    if (const char* reason = ReadPictureFile(path, side, library->image)) {
        if (Stopped(library)) return Turn::Stop;
        // A folder gone takes all its pictures: one line for them, not one each.
        FolderIdentity identity;
        if (item >= uint32_t(library->load.fileCount) &&
            !IdentifyFolder(library->load.folder, &identity)) {
            SayFolderGone(library, errno);
            return Turn::FolderGone;
        }
        fprintf(stderr, "ondrel: %s: %s; left out\n", path, reason);
        return Turn::LeftOut;
    }
    MakePictureLevels(library->image, side);
    unsigned char* image = library->image;
    library->image = nullptr; // the frames' now
    if (!HandOver(image, library->handover)) return Turn::Stop;
    ++library->shownThisPass;
    return Turn::Shown;
}

// The walk's own time, without the decodes made while it goes on.
bool WalkTooLong(Library* library) {
    int64_t walking = QueryCounter() - library->walkStart - library->decoding;
    return walking > MostListingSeconds * QueryCounterFrequency();
}

bool OfferToPass(const char* path, void* context) {
    Library* library = static_cast<Library*>(context);
    if (Stopped(library)) return false;
    if (WalkTooLong(library)) {
        library->walkTooLong = true;
        return false;
    }
    if (!KeepPath(library, path + library->folderLength + 1) ||
        !PassAdd(&library->pass, uint32_t(library->load.fileCount + library->pictures - 1)))
        return false; // out of memory: the pass is what was kept
    // While the frames have taken the last picture, the next comes from those found so far.
    if (library->streaming && SlotFree(library->handover)) {
        int64_t start = QueryCounter();
        int64_t item = PassNext(&library->pass);
        if (item >= 0 && ShowItem(library, uint32_t(item)) == Turn::Stop) return false;
        library->decoding += QueryCounter() - start;
    }
    return true;
}

// Walks the folder into the pass: false when it cannot be read.
bool WalkIntoPass(Library* library) {
    library->walkStart = QueryCounter();
    library->decoding = 0;
    library->walkTooLong = false;
    WalkEnd end = WalkLibrary(library->load.folder, OfferToPass, library, INT64_MAX);
    if (end == WalkEnd::Unreadable) {
        SayFolderGone(library, errno);
        return false;
    }
    library->folderMissing = false;
    const char* folder = library->load.folder;
    if (end == WalkEnd::TooManyPictures && !library->saidTooMany) {
        library->saidTooMany = true;
        fprintf(stderr,
                "ondrel: %s: more than %d pictures; only the first %d found are looked at\n",
                folder, MostLibraryPictures, MostLibraryPictures);
    }
    if (library->walkTooLong && !library->saidTooLong) {
        library->saidTooLong = true;
        fprintf(stderr,
                "ondrel: %s: still listing after %d seconds; only the %d pictures found by then "
                "are looked at\n",
                folder, MostListingSeconds, library->pictures);
    }
    return true;
}

// Every picture in turn, pass after pass: the files named first in the
// first pass, in their order; then each pass a random order of the files
// and of a new walk of the folder, drawn from the pictures found so far
// while the walk goes on. A library of 9 or fewer pictures fills the sheet
// once, as those pictures then all stay on it.
void RunLibrary(Handover* handover) {
    const PictureLoad& load = handover->load;
    Library library(handover);
    uint64_t seed = load.seed;
    int lastCount = 0; // pictures in the last pass
    if (load.filesGiven > load.fileCount)
        fprintf(stderr, "ondrel: %d pictures named; the first %d are shown\n", load.filesGiven,
                load.fileCount);
    for (int passNumber = 1; !Stopped(&library); ++passNumber) {
        PassRestart(&library.pass, seed++ * 0x9E3779B97F4A7C15ull + 1);
        library.arenaUsed = 0;
        library.pictures = 0;
        library.shownThisPass = 0;
        bool small = passNumber > 1 && lastCount <= MostSheetPictures;
        library.streaming = !small;
        bool first = passNumber == 1;
        bool folderRead = false;
        for (int i = 0; i < load.fileCount && !Stopped(&library); ++i)
            if (first)
                ShowItem(&library, uint32_t(i));
            else
                PassAdd(&library.pass, uint32_t(i));
        if (load.folder && !Stopped(&library)) folderRead = WalkIntoPass(&library);
        int count = (first ? load.fileCount : 0) + library.pass.found;
        if (small && count <= MostSheetPictures) {
            // As many as the sheet holds, all on it already: walk again later.
            if (!Rest(handover, SmallLibrarySeconds)) break;
            continue;
        }
        for (int64_t item; !Stopped(&library) && (item = PassNext(&library.pass)) >= 0;) {
            Turn turn = ShowItem(&library, uint32_t(item));
            if (turn == Turn::FolderGone) break;
        }
        if (Stopped(&library)) break;
        if (first && library.shownThisPass == 0)
            fprintf(stderr,
                    "ondrel: none of the pictures given can be shown; the built-in ones are\n");
        lastCount = count;
        if (first && count <= MostSheetPictures && !load.folder) break; // as ever: nothing more
        if (library.shownThisPass == 0 || (load.folder && !folderRead) || library.folderMissing)
            if (!Rest(handover, LookAgainSeconds)) break;
    }
    free(library.image);
    free(library.arena);
    free(library.starts);
    PassFree(&library.pass);
}

void RunThread(void* context) {
    std::shared_ptr<Handover>* given = static_cast<std::shared_ptr<Handover>*>(context);
    std::shared_ptr<Handover> handover = *given;
    delete given;
    // The frames come first; a picture may take a second longer.
    LowerThreadPriority();
    SetDecodeStop(&handover->stopped);
    RunLibrary(handover.get());
    SetDecodeStop(nullptr);
    std::lock_guard<std::mutex> hold(handover->lock);
    handover->over = true;
    handover->ended.notify_all();
}

} // namespace

int RunPictureLoad(const PictureLoad& load, bool (*deliver)(unsigned char* rgba, void* context),
                   void* context) {
    Loader loader = {load, deliver, context, nullptr, 0, false, nullptr, {}, 0};
    int offered = load.filesGiven;
    for (int i = 0; i < load.fileCount; ++i)
        TryPicture(&loader, load.files[i]);
    if (load.folder && Going(&loader)) {
        loader.paths = static_cast<char(*)[PicturePathCapacity]>(
            malloc(sizeof(char[PicturePathCapacity]) * PictureCandidateCapacity));
        if (!loader.paths)
            fprintf(stderr, "ondrel: no memory for the pictures\n");
        else
            offered +=
                load.library ? TryLibrary(&loader, load.folder) : TryNamed(&loader, load.folder);
        free(loader.paths);
    }
    free(loader.rgba);
    if (load.stopped && load.stopped->load()) return loader.loaded;
    if (offered > MostSheetPictures)
        fprintf(stderr,
                "ondrel: %d pictures given; the sheet shows at most %d, the rest are left out\n",
                offered, MostSheetPictures);
    if (loader.loaded == 0)
        fprintf(stderr, "ondrel: none of the pictures given can be shown; the built-in ones are\n");
    return loader.loaded;
}

bool StartPictureThread(const PictureLoad& load) {
    StopPictureThread();
    std::shared_ptr<Handover> handover = std::make_shared<Handover>();
    handover->load = load;
    handover->load.stopped = &handover->stopped;
    if (load.folder) {
        size_t length = strlen(load.folder);
        if (length >= sizeof handover->folder) return false; // no folder: told at once
        memcpy(handover->folder, load.folder, length + 1);
        handover->load.folder = handover->folder;
    }
    std::shared_ptr<Handover>* given = new std::shared_ptr<Handover>(handover);
    if (!StartThread("ondrel-pictures", RunThread, given)) {
        delete given;
        return false;
    }
    Current = handover;
    return true;
}

unsigned char* TakeThreadPicture(bool take, bool* over) {
    if (!Current) {
        *over = true;
        return nullptr;
    }
    unsigned char* rgba = nullptr;
    {
        std::lock_guard<std::mutex> hold(Current->lock);
        if (take) {
            rgba = Current->ready;
            Current->ready = nullptr;
        }
        *over = Current->over && !Current->ready && !rgba;
    }
    if (rgba) Current->taken.notify_one();
    if (*over) Current.reset();
    return rgba;
}

void StopPictureThread() {
    if (!Current) return;
    {
        std::unique_lock<std::mutex> hold(Current->lock);
        Current->stopped = true;
        free(Current->ready);
        Current->ready = nullptr;
        Current->taken.notify_all();
        // Ended in order when it sees the stop at once, as a decode does
        // within a row; else the process may end past it.
        std::shared_ptr<Handover> handover = Current;
        handover->ended.wait_for(hold, std::chrono::milliseconds(ThreadEndMilliseconds),
                                 [&handover] { return handover->over; });
    }
    Current.reset();
}
