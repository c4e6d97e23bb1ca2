/* Loaded with LD_PRELOAD into a program under test: kills it (SIGKILL, as a
   power cut or the out-of-memory killer would) at a random moment inside a
   save of a project: part way through writing a project file, before or
   after its flush to disk, or before or after one of its renames, links or
   removals.

   GRAVELON_KILL_CHANCE  the chance, 0 to 1, at each such call (default 0.02)
   GRAVELON_KILL_SEED    the random seed (default: the process id)

   A project file here is any name ending in ".ewd", ".e~~", ".~ewd" or
   ".~ews", or holding ".ewd." (temporary names built on the project's).
   Nothing is killed until the program calls gravelon_kill_in_save_arm(),
   once its own set-up is done. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define MAX_FD 4096

static unsigned char tracked[MAX_FD];
static uint64_t state;
static double chanceOf = -1;
static volatile int armed;

void gravelon_kill_in_save_arm(void) { armed = 1; }

static int projectName(const char* path)
{
    if (!path)
        return 0;
    const size_t n = strlen(path);
    static const char* const ends[] = {".ewd", ".e~~", ".~ewd", ".~ews"};
    for (size_t i = 0; i < sizeof ends / sizeof ends[0]; ++i) {
        const size_t e = strlen(ends[i]);
        if (n >= e && strcmp(path + n - e, ends[i]) == 0)
            return 1;
    }
    return strstr(path, ".ewd.") != NULL || strstr(path, ".e~~") != NULL;
}

static int dies(void)
{
    if (!armed)
        return 0;
    if (chanceOf < 0) {
        const char* c = getenv("GRAVELON_KILL_CHANCE");
        const char* s = getenv("GRAVELON_KILL_SEED");
        chanceOf = c ? atof(c) : 0.02;
        state = s ? strtoull(s, NULL, 10) : (uint64_t)getpid();
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(state >> 11) / 9007199254740992.0 < chanceOf;
}

static void die(const char* where)
{
    char line[160];
    const int n = snprintf(line, sizeof line, "kill_in_save: killed %s\n", where);
    if (n > 0)
        (void)!write(2, line, (size_t)n);
    kill(getpid(), SIGKILL);
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int noted(int fd, const char* path)
{
    if (fd >= 0 && fd < MAX_FD)
        tracked[fd] = (unsigned char)projectName(path);
    return fd;
}

int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return noted(NEXT(open)(path, flags, mode), path);
}

int open64(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return noted(NEXT(open64)(path, flags, mode), path);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return noted(NEXT(openat)(dir, path, flags, mode), path);
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return noted(NEXT(openat64)(dir, path, flags, mode), path);
}

int close(int fd)
{
    if (fd >= 0 && fd < MAX_FD)
        tracked[fd] = 0;
    return NEXT(close)(fd);
}

static int isTracked(int fd) { return fd >= 0 && fd < MAX_FD && tracked[fd]; }

ssize_t write(int fd, const void* buf, size_t count)
{
    if (isTracked(fd) && count > 1 && dies()) {
        NEXT(write)(fd, buf, count / 2); /* a torn write */
        die("part way through writing a project file");
    }
    return NEXT(write)(fd, buf, count);
}

static int flushed(int fd, int (*real)(int))
{
    if (isTracked(fd) && dies())
        die("before a project file's flush");
    const int r = real(fd);
    if (isTracked(fd) && dies())
        die("after a project file's flush");
    return r;
}

int fsync(int fd) { return flushed(fd, NEXT(fsync)); }

int fdatasync(int fd) { return flushed(fd, NEXT(fdatasync)); }

#define AROUND(call, a, b, what)                                                                                  \
    do {                                                                                                          \
        const int mine = projectName(a) || projectName(b);                                                        \
        if (mine && dies())                                                                                       \
            die("before " what);                                                                                  \
        const int r = call;                                                                                       \
        if (mine && dies())                                                                                       \
            die("after " what);                                                                                   \
        return r;                                                                                                 \
    } while (0)

int rename(const char* from, const char* to) { AROUND(NEXT(rename)(from, to), from, to, "a rename"); }

int renameat(int fd1, const char* from, int fd2, const char* to)
{
    AROUND(NEXT(renameat)(fd1, from, fd2, to), from, to, "a rename");
}

int renameat2(int fd1, const char* from, int fd2, const char* to, unsigned flags)
{
    AROUND(NEXT(renameat2)(fd1, from, fd2, to, flags), from, to, "a rename");
}

int link(const char* from, const char* to) { AROUND(NEXT(link)(from, to), from, to, "a link"); }

int linkat(int fd1, const char* from, int fd2, const char* to, int flags)
{
    AROUND(NEXT(linkat)(fd1, from, fd2, to, flags), from, to, "a link");
}

int unlink(const char* path) { AROUND(NEXT(unlink)(path), path, NULL, "a removal"); }

int unlinkat(int fd, const char* path, int flags) { AROUND(NEXT(unlinkat)(fd, path, flags), path, NULL, "a removal"); }
