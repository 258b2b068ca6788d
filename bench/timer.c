// SPDX-License-Identifier: MIT
/* Times commands one run at a time in turn: each round runs every command once, so that a slow
 * spell of a shared machine falls on all of them alike, where timing one command many times
 * in a row lets it fall on one alone; and each round in an order of its own. Each run is the wall time from fork to the end of the
 * child, which reads the input file on standard input and writes the output file (emptied
 * first) on standard output. The times go out as JSON in hyperfine's form, which
 * bench/report.py reads: {"results": [{"command": NAME, "times": [seconds, ...]}, ...]}.
 *
 * Usage: timer ROUNDS WARMUP JSON NAME INPUT OUTPUT [status=N] PROGRAM [ARGUMENT...] [; NAME ...]
 * where ";" stands alone between commands. A run must end with status 0, or with N where it
 * is given: lstcheck ends with 1 on a listing that it warns of. Standard error goes nowhere. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MaxCommands = 64 };

struct Command {
  const char* name;
  const char* input;
  const char* output;
  char** argv;
  int status;
  double* times;
};

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static double RunOnce(const struct Command* command) {
  // The output is emptied before the clock starts: freeing what the run before left in it
  // would else fall on this run's time.
  const int old = open(command->output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (old >= 0) close(old);
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) {
    perror("timer: fork");
    exit(2);
  }
  if (child == 0) {
    const int in = open(command->input, O_RDONLY);
    const int out = open(command->output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    execv(command->argv[0], command->argv);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0) {
    perror("timer: waitpid");
    exit(2);
  }
  const double took = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != command->status) {
    fprintf(stderr, "timer: %s did not end with status %d\n", command->name, command->status);
    exit(2);
  }
  return took;
}

int main(int argc, char** argv) {
  if (argc < 8) {
    fprintf(stderr, "usage: timer ROUNDS WARMUP JSON NAME INPUT OUTPUT [status=N] PROGRAM [ARG...] [; ...]\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const int warmup = atoi(argv[2]);
  struct Command commands[MaxCommands];
  int count = 0;
  for (int i = 4; i < argc && count < MaxCommands;) {
    if (argc - i < 4) {
      fprintf(stderr, "timer: a command needs a name, an input, an output and a program\n");
      return 2;
    }
    struct Command* command = &commands[count++];
    command->name = argv[i];
    command->input = argv[i + 1];
    command->output = argv[i + 2];
    command->status = 0;
    if (strncmp(argv[i + 3], "status=", 7) == 0 && argc - i > 4) {
      command->status = atoi(argv[i + 3] + 7);
      ++i;
    }
    command->argv = &argv[i + 3];
    command->times = calloc((size_t)rounds, sizeof(double));
    if (command->times == NULL) return 2;
    i += 3;
    while (i < argc && strcmp(argv[i], ";") != 0) ++i;
    if (i < argc) argv[i++] = NULL;  // ends this command's arguments
  }
  // Each round in an order of its own, so that no command always follows the same one.
  int order[MaxCommands];
  for (int c = 0; c < count; ++c) order[c] = c;
  srand(20261224);
  for (int round = -warmup; round < rounds; ++round) {
    for (int c = count - 1; c > 0; --c) {
      const int other = rand() % (c + 1);
      const int kept = order[c];
      order[c] = order[other];
      order[other] = kept;
    }
    for (int c = 0; c < count; ++c) {
      const double took = RunOnce(&commands[order[c]]);
      if (round >= 0) commands[order[c]].times[round] = took;
    }
  }
  FILE* json = fopen(argv[3], "w");
  if (json == NULL) {
    perror("timer: JSON file");
    return 2;
  }
  fprintf(json, "{\"results\": [");
  for (int c = 0; c < count; ++c) {
    fprintf(json, "%s\n {\"command\": \"%s\", \"times\": [", c > 0 ? "," : "", commands[c].name);
    for (int round = 0; round < rounds; ++round) {
      fprintf(json, "%s%.9f", round > 0 ? ", " : "", commands[c].times[round]);
    }
    fprintf(json, "]}");
  }
  fprintf(json, "\n]}\n");
  return fclose(json) == 0 ? 0 : 2;
}
