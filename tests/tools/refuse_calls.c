// SPDX-License-Identifier: GPL-2.0-or-later
/* Preloaded into a test run, this makes the system refuse one kind of call
 * on one file with a chosen errno, as a failing disk would (an EIO is not
 * to be had from a healthy one): TOVAN_REFUSE="<call>:<name>:<errno>", where
 * <call> is open, pwrite or fdatasync and <name> the file's last path
 * component, matched exactly. Every other call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Whether calls of `call` on a file of that last component are refused;
 * sets errno to the one chosen when they are. */
static int refused(const char* call, const char* path) {
  const char* rule = getenv("TOVAN_REFUSE");
  if (rule == NULL || path == NULL) return 0;
  size_t n = strlen(call);
  if (strncmp(rule, call, n) != 0 || rule[n] != ':') return 0;
  const char* name = rule + n + 1;
  const char* end = strchr(name, ':');
  if (end == NULL) return 0;
  const char* slash = strrchr(path, '/');
  const char* last = slash ? slash + 1 : path;
  if (strlen(last) != (size_t)(end - name) || strncmp(last, name, (size_t)(end - name)) != 0)
    return 0;
  errno = atoi(end + 1);
  return 1;
}

/* The path an open descriptor names now, "" when unknown. */
static const char* path_of(int fd, char* buffer, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t got = readlink(link, buffer, size - 1);
  buffer[got > 0 ? got : 0] = '\0';
  return buffer;
}

typedef int (*open_fn)(const char*, int, ...);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef int (*sync_fn)(int);

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (refused("open", path)) return -1;
  open_fn real = (open_fn)dlsym(RTLD_NEXT, "open");
  return real(path, flags, mode);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

/* The names a fortified build calls for an open without a mode. */
int __open_2(const char* path, int flags) {
  if (refused("open", path)) return -1;
  int (*real)(const char*, int) = (int (*)(const char*, int))dlsym(RTLD_NEXT, "__open_2");
  return real(path, flags);
}
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  char path[4096];
  if (refused("pwrite", path_of(fd, path, sizeof path))) return -1;
  pwrite_fn real = (pwrite_fn)dlsym(RTLD_NEXT, "pwrite");
  return real(fd, data, size, offset);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
    __attribute__((alias("pwrite")));

int fdatasync(int fd) {
  char path[4096];
  if (refused("fdatasync", path_of(fd, path, sizeof path))) return -1;
  sync_fn real = (sync_fn)dlsym(RTLD_NEXT, "fdatasync");
  return real(fd);
}
