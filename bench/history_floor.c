// SPDX-License-Identifier: GPL-2.0-or-later
/* The floor of `tovan --history`: the least work its report needs, in C.
 *
 *     history_floor DAYS     (in the directory of TOVAN.LOG)
 *
 * It reads TOVAN.LOG in blocks of a megabyte, cuts it into lines at CR and
 * LF, reads each line's date ("MM-DD-YYYY"), checks "Message sent to ",
 * finds the reason after the last " For:" and the address between the last
 * " at " before it and the reason, and tallies the lines of the last DAYS
 * days by the address text in an open-addressing table (FNV-1a), keeping
 * each address's count, reasons, first and last day and latest name. It
 * prints one line per address and the total. It neither locks the log nor
 * reads addresses by their parts nor sorts: less than tovan must do.
 */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "days.h"

#define BLOCK (1 << 20)
#define SLOTS 65536
#define MAX_LINE 4096

struct slot {
  char *address;
  size_t length;
  char name[128];
  long count, reasons[3], first, last;
};

static struct slot table[SLOTS];
static long slots_used, total, not_read;
static long first_day, last_day;


static const char *rfind(const char *from, const char *to, const char *what, size_t n) {
  for (const char *p = to - n; p >= from; --p)
    if (memcmp(p, what, n) == 0) return p;
  return NULL;
}

static int two(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

static void take(const char *line, size_t size) {
  static const char sent[] = "Message sent to ";
  if (size <= 20 || line[2] != '-' || line[5] != '-' || line[10] != ' ' || line[19] != ' ') {
    if (size > 0) not_read++;
    return;
  }
  long day = days_from_civil(two(line + 6) * 100 + two(line + 8), two(line), two(line + 3));
  if (memcmp(line + 20, sent, sizeof sent - 1) != 0) {
    not_read++;
    return;
  }
  const char *end = line + size;
  const char *name = line + 20 + sizeof sent - 1;
  const char *reason = rfind(name, end, " For:", 5);
  const char *at = reason ? rfind(name - 1, reason, " at ", 4) : NULL;
  if (!at) {
    not_read++;
    return;
  }
  const char *why = reason + 5;
  size_t why_length = (size_t)(end - why);
  int r = why_length == 9 && memcmp(why, "Old Recon", 9) == 0       ? 0
          : why_length == 10 && memcmp(why, "No Recon's", 10) == 0  ? 1
          : why_length == 13 && memcmp(why, "Wrong Version", 13) == 0 ? 2
                                                                     : -1;
  if (r < 0) {
    not_read++;
    return;
  }
  if (day < first_day || day > last_day) return;
  const char *address = at + 4;
  size_t length = (size_t)(reason - address);
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; i++) hash = (hash ^ (unsigned char)address[i]) * 16777619u;
  size_t i = hash & (SLOTS - 1);
  while (table[i].address &&
         (table[i].length != length || memcmp(table[i].address, address, length) != 0))
    i = (i + 1) & (SLOTS - 1);
  struct slot *s = &table[i];
  if (!s->address) {
    if (++slots_used >= SLOTS / 2) {
      fprintf(stderr, "history_floor: too many addresses\n");
      exit(1);
    }
    s->address = malloc(length);
    memcpy(s->address, address, length);
    s->length = length;
    s->first = s->last = day;
  }
  s->count++;
  s->reasons[r]++;
  if (day < s->first) s->first = day;
  if (day >= s->last) {
    size_t name_length = (size_t)(at - name);
    if (name_length >= sizeof s->name) name_length = sizeof s->name - 1;
    memcpy(s->name, name, name_length);
    s->name[name_length] = 0;
    s->last = day;
  }
  total++;
}

int main(int argc, char **argv) {
  long days = argc > 1 ? atol(argv[1]) : 30;
  time_t now = time(NULL);
  struct tm tm;
  localtime_r(&now, &tm);
  last_day = days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  first_day = last_day - days + 1;
  int fd = open("TOVAN.LOG", O_RDONLY);
  if (fd < 0) return 1;
  char *block = malloc(BLOCK);
  static char carried[MAX_LINE];
  size_t carried_length = 0;
  ssize_t got;
  while ((got = read(fd, block, BLOCK)) > 0) {
    const char *p = block, *end = block + got;
    while (p < end) {
      const char *cr = memchr(p, '\r', (size_t)(end - p));
      const char *line_end = cr ? cr : end;
      const char *lf = memchr(p, '\n', (size_t)(line_end - p));
      if (lf) line_end = lf;
      if (line_end == end) {
        size_t n = (size_t)(end - p);
        if (carried_length + n < MAX_LINE) memcpy(carried + carried_length, p, n);
        carried_length += n;
        break;
      }
      if (carried_length > 0) {
        size_t n = (size_t)(line_end - p);
        if (carried_length + n < MAX_LINE) memcpy(carried + carried_length, p, n);
        carried_length += n;
        take(carried, carried_length < MAX_LINE ? carried_length : MAX_LINE - 1);
        carried_length = 0;
      } else {
        take(p, (size_t)(line_end - p));
      }
      p = line_end + 1;
      if (*line_end == '\r' && p < end && *p == '\n') p++;
    }
  }
  close(fd);
  for (size_t i = 0; i < SLOTS; i++)
    if (table[i].address)
      printf("%.*s  %s  %ld (%ld, %ld, %ld)  %ld-%ld\n", (int)table[i].length, table[i].address,
             table[i].name, table[i].count, table[i].reasons[0], table[i].reasons[1],
             table[i].reasons[2], table[i].first, table[i].last);
  printf("%ld reminders to %ld addresses, %ld lines not read\n", total, slots_used, not_read);
  return 0;
}
