// SPDX-License-Identifier: MIT
/* The least that any program with this stream pattern can cost: read standard input in
 * 128-byte blocks to its end and write as many bytes as the expected output (the first
 * argument) in 128-byte blocks, and nothing else. By default every read comes first and every
 * write after them. Given the input's size as well (the second argument), it writes in step
 * with its reads, as the programs do: after each read, the whole blocks of output that are due
 * by then, in proportion to the input read. */
#include <stdlib.h>
#include <unistd.h>

static int WriteBlocks(const char* block, long long* done, long long upTo) {
  while (upTo - *done > 0) {
    const long long size = upTo - *done < 128 ? upTo - *done : 128;
    if (write(1, block, (size_t)size) != size) return 0;
    *done += size;
  }
  return 1;
}

int main(int argc, char** argv) {
  char block[128] = {0};
  const long long total = argc > 1 ? atoll(argv[1]) : 0;
  const long long input = argc > 2 ? atoll(argv[2]) : 0;
  long long taken = 0;
  long long done = 0;
  ssize_t count;
  while ((count = read(0, block, sizeof block)) > 0) {
    taken += count;
    if (input > 0) {
      const long long due = total * taken / input;
      if (!WriteBlocks(block, &done, due - due % 128)) return 1;
    }
  }
  return WriteBlocks(block, &done, total) ? 0 : 1;
}
