// SPDX-License-Identifier: GPL-2.0-or-later
/* Preloaded into a test run, this makes the file system look like one that
 * cannot hold files without a name (FAT, many network shares): an open with
 * O_TMPFILE fails with EOPNOTSUPP, as there, so the writer's fallback to a
 * named temporary file is what runs. Every other open goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

typedef int (*open_fn)(const char*, int, ...);

int open(const char* path, int flags, ...) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  open_fn real = (open_fn)dlsym(RTLD_NEXT, "open");
  return real(path, flags, mode);
}

/* The large-file name of the same call. */
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
