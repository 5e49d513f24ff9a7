/* A library for the library-loading tests: one export by ordinal, one by name. */
#include <stdint.h>

/* Ordinal 1: answers the sum of its arguments. */
intptr_t QuollOrdinal_1(intptr_t target, intptr_t cmd, intptr_t p1, intptr_t p2, intptr_t p3) {
  return target + cmd + p1 + p2 + p3;
}

/* A named export. */
int PlatformTestAnswer(void) { return 42; }

/* A text of the library's static data. */
const char PlatformTestText[] = "PlatformTestText";
