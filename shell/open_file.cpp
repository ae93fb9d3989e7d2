// Opening a picture for reading: only a regular file counts. A named pipe
// would block the open until a writer came, a device never ends, so both read
// as files that cannot be opened. The second piece of platform code.
#include "shell/shell.h"

#ifdef _WIN32

FILE* OpenRegularFile(const char* fileName) {
    return fopen(fileName, "rb");
}

#else
#include <fcntl.h>    // Required for: open(), O_RDONLY, O_NONBLOCK, O_NOCTTY, O_CLOEXEC
#include <sys/stat.h> // Required for: fstat(), S_ISREG()
#include <unistd.h>   // Required for: close()

FILE* OpenRegularFile(const char* fileName) {
    // Without blocking, so a pipe with no writer returns at once; a link is followed.
    int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status;
    FILE* file = nullptr;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

#endif
