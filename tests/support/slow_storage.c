/* Storage that takes its time, for the tests: preloaded (LD_PRELOAD), it
 * delays every look-up of a path that contains $VELINFO_SLOW_PATH by
 * $VELINFO_SLOW_MS milliseconds before passing it on, as a network share or
 * a cold spinning disk does; with a negative delay the look-up never
 * returns, as on a share whose server has gone. With $VELINFO_SLOW_ONCE
 * set, only the first such look-up waits, as a share that takes its time
 * to wake and then answers at once. Everything else passes straight
 * through. */
#define _GNU_SOURCE
#include <dirent.h>
#include <stdatomic.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void Wait(const char* path)
{
    const char* marker = getenv("VELINFO_SLOW_PATH");
    const char* ms = getenv("VELINFO_SLOW_MS");
    if (!path || !marker || !*marker || !ms || !strstr(path, marker))
        return;
    static atomic_int waited;
    if (getenv("VELINFO_SLOW_ONCE") && atomic_exchange(&waited, 1))
        return;
    const long delay = strtol(ms, NULL, 10);
    if (delay < 0)
        for (;;)
            pause();
    struct timespec wait = {delay / 1000, (delay % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

#define NEXT(name) static __typeof__(name)* next; if (!next) next = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

#define OPEN_LIKE(name, ...) \
    int name(__VA_ARGS__, int flags, ...) \
    { \
        mode_t mode = 0; \
        if (flags & (O_CREAT | O_TMPFILE)) { \
            va_list args; \
            va_start(args, flags); \
            mode = va_arg(args, mode_t); \
            va_end(args); \
        } \
        Wait(path); \
        NEXT(name);

OPEN_LIKE(open, const char* path) return next(path, flags, mode); }
OPEN_LIKE(open64, const char* path) return next(path, flags, mode); }
OPEN_LIKE(openat, int dir, const char* path) return next(dir, path, flags, mode); }
OPEN_LIKE(openat64, int dir, const char* path) return next(dir, path, flags, mode); }

int stat(const char* path, struct stat* buf) { Wait(path); NEXT(stat); return next(path, buf); }
int stat64(const char* path, struct stat64* buf) { Wait(path); NEXT(stat64); return next(path, buf); }
int lstat(const char* path, struct stat* buf) { Wait(path); NEXT(lstat); return next(path, buf); }
int lstat64(const char* path, struct stat64* buf) { Wait(path); NEXT(lstat64); return next(path, buf); }
int fstatat(int dir, const char* path, struct stat* buf, int flags)
{
    Wait(path); NEXT(fstatat); return next(dir, path, buf, flags);
}
int fstatat64(int dir, const char* path, struct stat64* buf, int flags)
{
    Wait(path); NEXT(fstatat64); return next(dir, path, buf, flags);
}
int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* buf)
{
    Wait(path); NEXT(statx); return next(dir, path, flags, mask, buf);
}
int access(const char* path, int mode) { Wait(path); NEXT(access); return next(path, mode); }
int faccessat(int dir, const char* path, int mode, int flags)
{
    Wait(path); NEXT(faccessat); return next(dir, path, mode, flags);
}
DIR* opendir(const char* path) { Wait(path); NEXT(opendir); return next(path); }
ssize_t readlink(const char* path, char* buf, size_t size) { Wait(path); NEXT(readlink); return next(path, buf, size); }
char* realpath(const char* path, char* resolved) { Wait(path); NEXT(realpath); return next(path, resolved); }
