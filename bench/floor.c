// SPDX-License-Identifier: GPL-2.0-or-later
/* The bench's floor: the least file work an audit run of the league in the
 * current directory can do, to measure tovan against. It reads bbs.cfg,
 * bbsinfo.lst and TOVAN.CFG once; for every failing BBS it reads the node
 * list, Email.dat and HOLD.dat afresh, lists the netmail directory once
 * (names only, no stat), creates the next numbered message exclusively and
 * appends one line to TOVAN.LOG. Nothing is shown, nothing is checked
 * beyond what the work needs, and nothing is kept from one message to the
 * next. Output is close to tovan's, not byte for byte.
 *
 * A BBS that passes is looked up too when Email.dat or HOLD.dat is there, as
 * tovan looks up every BBS then to name the lines of those files that match
 * none: its node-list entry is read, and once the league is audited, each of
 * the two files is read once. A league whose BBSes all pass
 * (make_league.py --all-pass) thus costs the floor the same reading as
 * tovan's run, with nothing to send.
 *
 * With BENCH_FLOOR_SYNC=1 in the environment it also puts each message on
 * the disk before it logs it, as tovan does: fdatasync of the message, then
 * fsync of the netmail directory; and each log line is written under an
 * exclusive lock on the log (flock) and synced (fdatasync), the game's
 * directory synced once when the log is created (the syncing floor).
 *
 *   cc -O2 -o floor floor.c && (cd LEAGUE && floor)
 */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "days.h"

// The version text of the tovan measured (run-bench passes it).
#ifndef TOVAN_VERSION_TEXT
#error "build with -DTOVAN_VERSION_TEXT='\"v...\"' (bench/run-bench does)"
#endif
#define MAX_BBS 999 /* the report numbers its BBSes in three digits */
#define MAX_LINE 1024
#define MAX_SECTION 200

static int sync_messages; /* BENCH_FLOOR_SYNC=1 */

static void die(const char *what) {
  fprintf(stderr, "floor: %s: %s\n", what, strerror(errno));
  exit(1);
}

/* A whole file in memory, read by one open and as few reads as it takes. */
struct file_text {
  char *data;
  size_t size, at;
};

static int slurp(const char *name, struct file_text *f) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return 0;
  size_t capacity = 65536;
  f->data = malloc(capacity);
  f->size = f->at = 0;
  for (;;) {
    if (f->size == capacity) f->data = realloc(f->data, capacity *= 2);
    ssize_t n = read(fd, f->data + f->size, capacity - f->size);
    if (n < 0) die(name);
    if (n == 0) break;
    f->size += (size_t)n;
  }
  close(fd);
  return 1;
}

/* The next line without its CR (and the LF after it); 0 at the end. */
static int next_line(struct file_text *f, char *line) {
  if (f->at >= f->size) return 0;
  size_t n = 0;
  while (f->at < f->size && f->data[f->at] != '\r' && f->data[f->at] != '\n') {
    if (n < MAX_LINE - 1) line[n++] = f->data[f->at];
    f->at++;
  }
  if (f->at < f->size && f->data[f->at] == '\r') f->at++;
  if (f->at < f->size && f->data[f->at] == '\n') f->at++;
  line[n] = 0;
  return 1;
}

static char *trim(char *s) {
  while (*s == ' ') s++;
  size_t n = strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
  return s;
}

/* Columns `start` (1-based) to start + width - 1 of a line, trimmed. */
static void column(const char *line, int start, int width, char *out) {
  size_t len = strlen(line);
  size_t from = (size_t)start - 1;
  size_t n = from >= len ? 0 : (len - from < (size_t)width ? len - from : (size_t)width);
  char buffer[MAX_LINE];
  memcpy(buffer, line + (from < len ? from : len), n);
  buffer[n] = 0;
  strcpy(out, trim(buffer));
}


static char *cfg[7];
static char *subjects[3];
static char *sections[3];
static int max_age;

static void read_config(void) {
  struct file_text f;
  char line[MAX_LINE];
  if (!slurp("bbs.cfg", &f)) die("bbs.cfg");
  for (int i = 1; i <= 6; i++) {
    if (!next_line(&f, line)) die("bbs.cfg is short");
    cfg[i] = strdup(line);
  }
  free(f.data);

  if (!slurp("TOVAN.CFG", &f)) die("TOVAN.CFG");
  next_line(&f, line);
  line[3] = 0;
  max_age = atoi(line);
  for (int i = 0; i < 3; i++) {
    next_line(&f, line);
    subjects[i] = strdup(trim(line));
  }
  static const char *markers[3] = {":OLDRECON:", ":NORECON:", ":VERSION:"};
  while (next_line(&f, line)) {
    char *t = trim(line);
    for (int s = 0; s < 3; s++) {
      if (strcmp(t, markers[s]) != 0) continue;
      size_t size = 0;
      char *text = malloc(MAX_SECTION * MAX_LINE);
      while (next_line(&f, line) && strcmp(trim(line), "::") != 0) {
        char *l = trim(line);
        size += (size_t)sprintf(text + size, "%s\r\n", *l ? l : " ");
      }
      /* The text ends at three empty lines, each written as a blank line. */
      sprintf(text + size, " \r\n \r\n \r\n");
      sections[s] = text;
    }
  }
  free(f.data);
}

/* The node list's entry whose line's first word is the number. */
static int find_node(const char *number, char *name, char *address) {
  struct file_text f;
  char line[MAX_LINE];
  int found = 0;
  if (!slurp("MOnodes.dat", &f)) die("MOnodes.dat");
  while (next_line(&f, line)) {
    char *t = trim(line);
    for (char *c = t; *c; c++)
      if (*c >= 'a' && *c <= 'z') *c -= 32;
    char *blank = strchr(t, ' ');
    if (blank) *blank = 0;
    if (strcmp(t, number) == 0) {
      next_line(&f, name);
      next_line(&f, address);
      found = 1;
      break;
    }
  }
  free(f.data);
  return found;
}

static void find_override(const char *match, char *to_name, char *address) {
  struct file_text f;
  char line[MAX_LINE], wanted[MAX_LINE];
  if (!slurp("Email.dat", &f)) return;
  strcpy(wanted, match);
  char *w = trim(wanted);
  while (next_line(&f, line)) {
    if (line[0] == ';') continue;
    char *bar1 = strchr(line, '|');
    if (!bar1) continue;
    *bar1 = 0;
    if (strcmp(trim(line), w) != 0) continue;
    char *bar2 = strchr(bar1 + 1, '|');
    if (!bar2) continue;
    *bar2 = 0;
    strcpy(to_name, bar1 + 1);
    strcpy(address, bar2 + 1);
    break;
  }
  free(f.data);
}

static int on_hold(const char *address) {
  struct file_text f;
  char line[MAX_LINE], wanted[MAX_LINE];
  int held = 0;
  if (!slurp("HOLD.dat", &f)) return 0;
  strcpy(wanted, address);
  char *w = trim(wanted);
  while (!held && next_line(&f, line)) held = line[0] != ';' && strcmp(trim(line), w) == 0;
  free(f.data);
  return held;
}

/* The highest number among the directory's *.msg names: one listing. */
static long highest_message(const char *directory) {
  DIR *d = opendir(directory);
  long highest = 0;
  if (!d) return 0;
  struct dirent *e;
  while ((e = readdir(d)) != NULL) {
    const char *name = e->d_name;
    size_t len = strlen(name);
    if (name[0] == '.' || len < 5 || strcasecmp(name + len - 4, ".msg") != 0) continue;
    long value = 0;
    for (const char *c = name; *c >= '0' && *c <= '9'; c++) value = value * 10 + (*c - '0');
    if (value > highest) highest = value;
  }
  closedir(d);
  return highest;
}

static void put_word(unsigned char *header, int offset, int value) {
  header[offset] = (unsigned char)(value & 0xFF);
  header[offset + 1] = (unsigned char)((value >> 8) & 0xFF);
}

static void put_text(unsigned char *header, int offset, const char *text, size_t width) {
  char buffer[MAX_LINE];
  strcpy(buffer, text);
  char *t = trim(buffer);
  size_t n = strlen(t);
  memcpy(header + offset, t, n < width - 1 ? n : width - 1);
}

static void write_message(const char *directory, const char *from, const char *to,
                          const char *subject, const char *text, int dest[4], int orig[3],
                          int attribute) {
  static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(NULL);
  struct tm tm;
  localtime_r(&now, &tm);
  size_t text_size = strlen(text);
  unsigned char *message = calloc(1, 190 + 200 + text_size);
  put_text(message, 0, from, 36);
  put_text(message, 36, to, 36);
  put_text(message, 72, subject, 72);
  snprintf((char *)message + 144, 20, "%02d %s %02d  %02d:%02d:%02d", tm.tm_mday,
           months[tm.tm_mon], tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
  put_word(message, 166, dest[2]);
  put_word(message, 168, orig[2]);
  put_word(message, 172, orig[1]);
  put_word(message, 174, dest[1]);
  put_word(message, 186, attribute);
  size_t size = 190;
  size += (size_t)sprintf((char *)message + size, "\001INTL %d:%d/%d %d:%d/%d\r", dest[0],
                          dest[1], dest[2], orig[0], orig[1], orig[2]);
  if (dest[3] != 0) size += (size_t)sprintf((char *)message + size, "\001TOPT %d\r", dest[3]);
  size += (size_t)sprintf((char *)message + size, "\001FLAGS \r");
  memcpy(message + size, text, text_size);
  size += text_size;

  long number = highest_message(directory) + 1;
  if (number < 2) number = 2;
  char path[MAX_LINE];
  int fd;
  for (;;) {
    snprintf(path, sizeof path, "%s/%ld.msg", directory, number);
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) break;
    if (errno != EEXIST) die(path);
    number++;
  }
  if (write(fd, message, size) != (ssize_t)size) die(path);
  if (sync_messages && fdatasync(fd) != 0) die(path);
  close(fd);
  if (sync_messages) {
    int dir = open(directory, O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) die(directory);
    close(dir);
  }
  free(message);
}

static void log_line(const char *recipient, const char *reason) {
  time_t now = time(NULL);
  struct tm tm;
  localtime_r(&now, &tm);
  char line[2 * MAX_LINE];
  int n = snprintf(line, sizeof line, "%02d-%02d-%04d %02d:%02d:%02d Message sent to %s For:%s\r\n",
                   tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                   tm.tm_sec, recipient, reason);
  static int log_exists = -1;
  if (log_exists < 0) log_exists = access("TOVAN.LOG", F_OK) == 0;
  int fd = open("TOVAN.LOG", O_WRONLY | O_CREAT | O_APPEND, 0666);
  if (fd < 0) die("TOVAN.LOG");
  if (sync_messages && flock(fd, LOCK_EX) != 0) die("TOVAN.LOG");
  if (write(fd, line, (size_t)n) != n) die("TOVAN.LOG");
  if (sync_messages && fdatasync(fd) != 0) die("TOVAN.LOG");
  close(fd);
  if (sync_messages && !log_exists) {
    int dir = open(".", O_RDONLY | O_DIRECTORY);
    if (dir < 0 || fsync(dir) != 0) die(".");
    close(dir);
    log_exists = 1;
  }
}

/* zone:net/node[.point] into four numbers; 0 when it is no address. */
static int split_address(const char *text, int parts[4]) {
  parts[3] = 0;
  return sscanf(text, " %d:%d/%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]) >= 3;
}

int main(void) {
  const char *sync_setting = getenv("BENCH_FLOOR_SYNC");
  sync_messages = sync_setting && *sync_setting && strcmp(sync_setting, "0") != 0;
  read_config();
  struct file_text f;
  char line[MAX_LINE];
  static char *table[MAX_BBS + 2];
  if (!slurp("bbsinfo.lst", &f)) die("bbsinfo.lst");
  next_line(&f, line);
  int count = 0;
  while (count < MAX_BBS && next_line(&f, line)) table[++count] = strdup(line);
  free(f.data);

  time_t now = time(NULL);
  struct tm tm;
  localtime_r(&now, &tm);
  long today = days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);

  char reference[MAX_LINE];
  column(count > 0 ? table[1] : "", 66, 10, reference);
  int orig[4];
  split_address(cfg[3], orig);
  char from[MAX_LINE];
  snprintf(from, sizeof from, "Mok League %s LC", cfg[6]);

  int looks_up_passing = access("Email.dat", F_OK) == 0 || access("HOLD.dat", F_OK) == 0;
  int passed = 0;
  for (int i = 1; i <= count && table[i][0]; i++) {
    char number[MAX_LINE], name[MAX_LINE], date[MAX_LINE], version[MAX_LINE];
    column(table[i], 1, 3, number);
    column(table[i], 5, 30, name);
    int which;  /* 0 old recon, 1 no recon, 2 wrong version, -1 passed */
    if (strcmp(name, "No Recons Recieved") == 0) {
      which = 1;
    } else {
      column(table[i], 40, 12, date);
      int m, d, y;
      if (sscanf(date, "%d/%d/%d", &m, &d, &y) != 3) {
        fprintf(stderr, "floor: BBS %s: no date\n", number);
        return 1;
      }
      column(table[i], 66, 10, version);
      if (today - days_from_civil(y, m, d) >= max_age)
        which = 0;
      else
        which = strcmp(version, reference) != 0 ? 2 : -1;
    }
    if (which < 0) {
      if (looks_up_passing) {
        char entry_name[MAX_LINE], entry_address[MAX_LINE];
        find_node(number, entry_name, entry_address);
        passed++;
      }
      continue;
    }
    static const char *reasons[3] = {"Old Recon", "No Recon's", "Wrong Version"};

    char match[MAX_LINE], address[MAX_LINE] = "", to_name[MAX_LINE] = "Mok SysOp";
    strcpy(match, name);
    find_node(number, match, address);
    find_override(match, to_name, address);
    int dest[4];
    if (!split_address(address, dest)) continue;
    int attribute = on_hold(address) ? 897 : 385;
    size_t text_size = strlen(sections[which]) + 100;
    char *text = malloc(text_size);
    snprintf(text, text_size, " \r\nAUTO MESSAGE WRITTEN BY TOVAN Version %s \r\n \r\n%s",
             TOVAN_VERSION_TEXT, sections[which]);
    write_message(cfg[5], from, to_name, subjects[which], text, dest, orig, attribute);
    free(text);
    char recipient[3 * MAX_LINE];
    snprintf(recipient, sizeof recipient, "%s at %s", to_name, address);
    log_line(recipient, reasons[which]);
  }
  if (passed > 0) {
    /* The lines of Email.dat and HOLD.dat that match no BBS: each read once. */
    struct file_text extra;
    if (slurp("Email.dat", &extra)) free(extra.data);
    if (slurp("HOLD.dat", &extra)) free(extra.data);
  }
  return 0;
}
