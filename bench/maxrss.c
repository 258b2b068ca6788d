// SPDX-License-Identifier: MIT
/* Runs a command with its standard output to /dev/null and prints the most memory that it
 * held, in KiB: the child's own maximum resident set, which a small parent like this one does
 * not add to (a child of Python starts with Python's pages and counts them).
 * Usage: maxrss PROGRAM [ARGUMENT...] */
#define _DEFAULT_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) return 2;
  printf("%ld\n", usage.ru_maxrss);
  return 0;
}
