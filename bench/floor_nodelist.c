/* floor_nodelist - one lookup in a nodelist text as a C program does it,
 * the least that a run of nodeinfo with one address can do.
 *
 * usage: floor_nodelist LIST ADDRESS
 *
 * Opens the nodelist LIST, reads it once to its end in 64 KiB read(2)
 * calls, closes it and writes one line for ADDRESS to standard output.  It
 * does not look at the text: the line says only whether the list held any
 * bytes.  A run of nodeinfo with one address does all of that and more
 * (the CRC of the whole list, the entries read, the answer), so this run's
 * time is its floor: process start of a C program, one open, the reads,
 * one write.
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
  if (argc != 3) {
    fputs("usage: floor_nodelist LIST ADDRESS\n", stderr);
    return 2;
  }
  fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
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
  printf("%s  %s\n", argv[2], bytes > 0 ? "not listed" : "no list");
  return 2;
}
