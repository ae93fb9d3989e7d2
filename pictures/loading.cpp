// Loading the user's pictures apart from the frames: the files named, then a
// library's pictures picked as its walk goes (or the page's in their order),
// each read and decoded in turn and handed over as a side x side image; on a
// thread of its own where there are threads, so the window animates
// meanwhile. No GL here: the frames upload what is handed over (textures.cpp).
#include "pictures/pictures.h"

#include <cerrno>             // errno
#include <condition_variable> // condition_variable
#include <cstdio>             // fprintf, snprintf
#include <cstdlib>            // malloc, free
#include <cstring>            // strlen, memcpy, strerror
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
        fprintf(stderr, "ondrel: %s: the folder cannot be read (%s)\n", folder, strerror(errno));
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
        fprintf(stderr, "ondrel: %s: the folder cannot be read (%s)\n", folder, strerror(errno));
        return 0;
    }
    for (int i = 0; i < loader->kept; ++i)
        TryPicture(loader, loader->paths[i]);
    return listing.entries;
}

// ---- On a thread of its own ----

// The hand-over between the thread and the frames: at most one image waits,
// so the thread decodes the next while the frames upload the last, and no
// more. Both ends hold it; whichever lets go last frees it, so the process
// may end with the thread still decoding and nothing it uses destroyed.
struct Handover {
    PictureLoad load;
    char folder[PicturePathCapacity];
    std::atomic<bool> stopped{false};
    std::mutex lock;
    std::condition_variable taken;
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

void RunThread(void* context) {
    std::shared_ptr<Handover>* given = static_cast<std::shared_ptr<Handover>*>(context);
    std::shared_ptr<Handover> handover = *given;
    delete given;
    RunPictureLoad(handover->load, HandOver, handover.get());
    std::lock_guard<std::mutex> hold(handover->lock);
    handover->over = true;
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
        std::lock_guard<std::mutex> hold(Current->lock);
        Current->stopped = true;
        free(Current->ready);
        Current->ready = nullptr;
    }
    Current->taken.notify_all();
    Current.reset();
}
