/* floor_read - read a file again and again, the least that nodechk can do.
 *
 * usage: floor_read FILE TIMES
 *
 * Opens FILE, reads it to its end in 64 KiB read(2) calls and closes it,
 * TIMES times over.  nodechk opens and reads the whole index for every
 * address when the zone asked for is the last one, so this run's time is
 * the floor that nodechk's time is measured against.  The bytes are summed
 * so that the reads are used.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { BLOCK_SIZE = 64 * 1024 };

static unsigned char block[BLOCK_SIZE];

static int read_once(const char *file, unsigned long *sum) {
  int fd = open(file, O_RDONLY);
  if (fd < 0)
    return -1;
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    /* One byte per block is enough to make the read count. */
    *sum += block[got - 1];
  }
  close(fd);
  return 0;
}

int main(int argc, char **argv) {
  unsigned long sum = 0;
  long times;
  long i;
  if (argc != 3 || (times = strtol(argv[2], NULL, 10)) <= 0) {
    fputs("usage: floor_read FILE TIMES\n", stderr);
    return 2;
  }
  for (i = 0; i < times; ++i) {
    if (read_once(argv[1], &sum) != 0) {
      perror(argv[1]);
      return 1;
    }
  }
  printf("%lu\n", sum);
  return 0;
}
