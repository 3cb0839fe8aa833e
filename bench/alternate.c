/* alternate - time whole commands in turn, for ratios that hold while the
 * machine's speed drifts.
 *
 * usage: alternate RUNS WARMUP OUTPUT -- COMMAND [ARG...] [-- COMMAND [ARG...]]...
 *
 * Runs each command once a turn, WARMUP turns untimed and then RUNS timed
 * turns, in an order shuffled anew each turn (the same shuffles each
 * call): a command leaves the caches to the one after it, and no command
 * should always follow the same one.  Each command runs as a process of
 * its own, started with posix_spawn (no shell) in the current directory,
 * its standard output and error appended to the file OUTPUT.  A run's time is
 * the wall time from the spawn to the reaping of the process.
 *
 * For each command it writes one line to standard output, tab-separated:
 * the median time in seconds, and the median over the turns of the ratio
 * of that command's time to the first command's time in the same turn.  A
 * machine that slows down for a while slows both runs of a turn, so the
 * ratio of each turn stays true where a ratio of medians taken over
 * separate stretches of time would not.
 *
 * Exit status: 0, or 1 when a command cannot be started or does not exit
 * with a status below 3 (the statuses of the tools it times).
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { MAX_COMMANDS = 16, MAX_RUNS = 100000 };

static int compare_doubles(const void *a, const void *b) {
  const double x = *(const double *)a;
  const double y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *values, int n) {
  qsort(values, (size_t)n, sizeof *values, compare_doubles);
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Runs argv once; its wall time in seconds, or a negative number. */
static double run_once(char **argv, const posix_spawn_file_actions_t *actions) {
  pid_t pid;
  int status;
  const double start = now();
  const int failed = posix_spawn(&pid, argv[0], actions, NULL, argv, environ);
  if (failed != 0) {
    fprintf(stderr, "alternate: cannot start %s: %s\n", argv[0], strerror(failed));
    return -1;
  }
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      perror("alternate: waitpid");
      return -1;
    }
  const double took = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 2) {
    fprintf(stderr, "alternate: %s ended with status %d\n", argv[0], status);
    return -1;
  }
  return took;
}

int main(int argc, char **argv) {
  if (argc < 6 || strcmp(argv[4], "--") != 0) {
    fputs("usage: alternate RUNS WARMUP OUTPUT -- COMMAND [ARG...] [-- COMMAND [ARG...]]...\n",
          stderr);
    return 1;
  }
  const int runs = atoi(argv[1]);
  const int warmup = atoi(argv[2]);
  if (runs < 1 || runs > MAX_RUNS || warmup < 0 || warmup > MAX_RUNS) {
    fputs("alternate: RUNS must be 1 to 100000, WARMUP 0 to 100000\n", stderr);
    return 1;
  }
  char **commands[MAX_COMMANDS];
  int count = 0;
  for (int i = 4; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0)
      continue;
    argv[i] = NULL; /* ends the command before it */
    if (i + 1 >= argc || strcmp(argv[i + 1], "--") == 0) {
      fputs("alternate: an empty command\n", stderr);
      return 1;
    }
    if (count == MAX_COMMANDS) {
      fputs("alternate: at most 16 commands\n", stderr);
      return 1;
    }
    commands[count++] = &argv[i + 1];
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, argv[3],
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  double *times = malloc(sizeof *times * (size_t)count * (size_t)runs);
  double *ratios = malloc(sizeof *ratios * (size_t)count * (size_t)runs);
  if (times == NULL || ratios == NULL) {
    fputs("alternate: out of memory\n", stderr);
    return 1;
  }
  unsigned long seed = 1;
  int order[MAX_COMMANDS];
  for (int c = 0; c < count; ++c)
    order[c] = c;
  for (int turn = -warmup; turn < runs; ++turn) {
    for (int k = count - 1; k > 0; --k) {
      seed = seed * 6364136223846793005UL + 1442695040888963407UL;
      const int j = (int)((seed >> 33) % (unsigned long)(k + 1));
      const int swap = order[k];
      order[k] = order[j];
      order[j] = swap;
    }
    for (int k = 0; k < count; ++k) {
      const int c = order[k];
      const double took = run_once(commands[c], &actions);
      if (took < 0)
        return 1;
      if (turn >= 0)
        times[c * runs + turn] = took;
    }
  }
  for (int c = 0; c < count; ++c)
    for (int turn = 0; turn < runs; ++turn)
      ratios[c * runs + turn] = times[c * runs + turn] / times[turn];
  for (int c = 0; c < count; ++c)
    printf("%.9f\t%.6f\n", median(times + c * runs, runs), median(ratios + c * runs, runs));
  free(times);
  free(ratios);
  posix_spawn_file_actions_destroy(&actions);
  return 0;
}
