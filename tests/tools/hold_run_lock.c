// SPDX-License-Identifier: GPL-2.0-or-later
/* Preloaded into a test run, this holds the run between opening its lock
 * file and trying the lock, as the scheduler might: the first flock that
 * is not to wait (the run lock's) writes the device and inode of the file
 * it is given into the file TOVAN_HELD names, waits until a file named by
 * TOVAN_GO exists, and only then goes through. Every later call goes
 * through at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

typedef int (*flock_fn)(int, int);

int flock(int fd, int operation) {
  static int held = 0;
  const char* note = getenv("TOVAN_HELD");
  const char* go = getenv("TOVAN_GO");
  if (!held && (operation & LOCK_NB) && note != NULL && go != NULL) {
    held = 1;
    struct stat st;
    if (fstat(fd, &st) == 0) {
      FILE* out = fopen(note, "w");
      if (out != NULL) {
        fprintf(out, "%llu %llu\n", (unsigned long long)st.st_dev,
                (unsigned long long)st.st_ino);
        fclose(out);
      }
    }
    const struct timespec pause = {0, 10 * 1000 * 1000};
    while (access(go, F_OK) != 0) nanosleep(&pause, NULL);
  }
  flock_fn real = (flock_fn)dlsym(RTLD_NEXT, "flock");
  return real(fd, operation);
}
