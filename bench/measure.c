// SPDX-License-Identifier: GPL-2.0-or-later
/* Runs one command and reports what it cost: wall time, user and system CPU
 * time (the command and the children it waited for) and its peak resident
 * memory. The bench runs every measured program through this small parent,
 * not straight from python: the kernel counts the memory a process had
 * before its exec into its peak, and python's would swamp the figure.
 *
 *   measure REPORT-FILE PROGRAM [ARGUMENT...]
 *
 * The report file gets one line: wall_seconds user_seconds system_seconds
 * max_rss_kilobytes exit_status. Standard input and output are the
 * command's own.
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds(struct timeval t) { return (double)t.tv_sec + (double)t.tv_usec / 1e6; }

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: measure REPORT-FILE PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid < 0) {
    perror("measure: fork");
    return 2;
  }
  if (pid == 0) {
    execv(argv[2], argv + 2);
    perror("measure: exec");
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) {
    perror("measure: wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double wall = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  FILE *report = fopen(argv[1], "w");
  if (!report) {
    perror("measure: report file");
    return 2;
  }
  fprintf(report, "%.6f %.6f %.6f %ld %d\n", wall, seconds(usage.ru_utime),
          seconds(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  fclose(report);
  return 0;
}
