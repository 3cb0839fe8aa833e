/* floor_lookup - one lookup as a C program does it, the least that a run of
 * nodechk with one address can do.
 *
 * usage: floor_lookup ADDRESS
 *
 * Opens NODELIST.NLX of the current directory, reads it once to its end in
 * 64 KiB read(2) calls, closes it and writes one verdict line for ADDRESS
 * to standard output.  It does not look at the words: the line says only
 * whether the index held any.  A run of nodechk with one absent address of
 * the last zone does all of that and more (the address parsing, the scan,
 * the console), so this run's time is its floor: process start of a C
 * program, one open, the reads, one write.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

enum { BLOCK_SIZE = 64 * 1024 };

static unsigned char block[BLOCK_SIZE];

int main(int argc, char **argv) {
  unsigned long bytes = 0;
  int fd;
  if (argc != 2) {
    fputs("usage: floor_lookup ADDRESS\n", stderr);
    return 2;
  }
  fd = open("NODELIST.NLX", O_RDONLY);
  if (fd < 0) {
    perror("NODELIST.NLX");
    return 1;
  }
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    bytes += (unsigned long)got;
  }
  close(fd);
  printf("Checking: %s  %s\r\n", argv[1], bytes > 0 ? " does not exist." : "In index.");
  return 2;
}
