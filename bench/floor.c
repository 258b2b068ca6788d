// SPDX-License-Identifier: MIT
/* The least that any program with this stream pattern can cost: read standard input in
 * 128-byte blocks to its end, then write as many bytes as the expected output (the first
 * argument) in 128-byte blocks, and nothing else. */
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  char block[128] = {0};
  long left = argc > 1 ? atol(argv[1]) : 0;
  while (read(0, block, sizeof block) > 0) {
  }
  while (left > 0) {
    const long size = left < 128 ? left : 128;
    if (write(1, block, (size_t)size) != size) return 1;
    left -= size;
  }
  return 0;
}
