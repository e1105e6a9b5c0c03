// SPDX-License-Identifier: GPL-2.0-or-later
/* Days from the civil date (proleptic Gregorian), for the bench's C
 * programs: the day numbers they count recons' ages and log windows in. */
#ifndef TOVAN_BENCH_DAYS_H_
#define TOVAN_BENCH_DAYS_H_

static long days_from_civil(long y, long m, long d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

#endif
