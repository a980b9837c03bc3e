/* SPDX-License-Identifier: MIT */
/* Prints the message the GS1 converter makes of its argument. */
#include <dmfont_gs1.h>
#include <stdio.h>

int main(int argc, char **argv) {
  char message[256], error[160];
  if (argc != 2) return 2;
  if (DMGS1ToMessage(argv[1], 0, message, sizeof message, error, sizeof error) < 0) {
    fprintf(stderr, "%s\n", error);
    return 1;
  }
  puts(message);
  return 0;
}
