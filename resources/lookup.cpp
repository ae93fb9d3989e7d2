// Where the pictures are looked for: the paths to try for one file, built
// without touching the file system, so the order is tested on its own.
#include "resources/resources.h"

#include <cstdio> // Required for: snprintf()

// The build gives the data folder as seen from the binary's folder, so an
// installed tree can be moved as a whole; no absolute path is compiled in.
#ifndef ONDREL_DATA_FROM_BIN
#define ONDREL_DATA_FROM_BIN "../share/ondrel"
#endif
const char DataFolderFromExecutable[] = ONDREL_DATA_FROM_BIN;

bool PictureCandidate(int index, const char* exeFolder, const char* fileName, char* path,
                      size_t size) {
    int length = -1;
    bool haveFolder = exeFolder && exeFolder[0];
    if (index == 0) length = snprintf(path, size, "%s", fileName);
    if (index == 1 && haveFolder) length = snprintf(path, size, "%s/%s", exeFolder, fileName);
    if (index == 2 && haveFolder)
        length = snprintf(path, size, "%s/%s/%s", exeFolder, DataFolderFromExecutable, fileName);
    // A cut path could name another file: it is not tried at all.
    return length >= 0 && size_t(length) < size;
}
