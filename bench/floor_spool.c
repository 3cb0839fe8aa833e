/* floor_spool - list every inbound job of a spool, the least that vesk can do.
 *
 * usage: floor_spool
 *
 * In the current directory: reads the directory once (opendir/readdir);
 * then for each execute file "*.X" the system calls vesk makes for a job,
 * in the same order: an open that does not block and leaves the access
 * time alone, an fstat of the open file (a FIFO or a device put in under a
 * job's name must not be read), an exclusive non-blocking flock (the DOS
 * deny-read/write sharing mode), one read of up to 4 KiB, a close, and a
 * stat of the data file that goes with it (the execute file's name with
 * the extension "D").  It prints a row per job: the data file's name and
 * size, or a message when it is missing, in 512-byte blocks as vesk writes
 * to a file or a pipe.  That is six system calls per job, and vesk's
 * writes.  vesk in does all of that and more (it parses the job, takes the
 * data file's name from it and munges it, matches DOS patterns), so this
 * run's time is the floor that vesk's time is measured against.
 */
#define _GNU_SOURCE /* O_NOATIME */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BLOCK_SIZE = 4096, NAME_SIZE = 256, OUTPUT_BLOCK_SIZE = 512 };

static char output_block[OUTPUT_BLOCK_SIZE];

static int noatime_refused = 0;

static int is_execute_name(const char *name, size_t length) {
  return length > 2 && name[length - 2] == '.' && (name[length - 1] == 'X' || name[length - 1] == 'x');
}

static int open_job(const char *name) {
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!noatime_refused) {
    int fd = open(name, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM)
      return fd;
    noatime_refused = 1;
  }
  return open(name, flags);
}

static void read_start(const char *name) {
  unsigned char block[BLOCK_SIZE];
  struct stat st;
  int fd = open_job(name);
  if (fd < 0)
    return;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)) {
    while (read(fd, block, sizeof block) < 0 && errno == EINTR) {
    }
  }
  close(fd);
}

int main(void) {
  struct dirent *entry;
  DIR *dir;
  setvbuf(stdout, output_block, _IOFBF, sizeof output_block);
  dir = opendir(".");
  if (dir == NULL) {
    perror(".");
    return 1;
  }
  while ((entry = readdir(dir)) != NULL) {
    char data_name[NAME_SIZE];
    struct stat st;
    size_t length = strlen(entry->d_name);
    if (!is_execute_name(entry->d_name, length) || length >= sizeof data_name)
      continue;
    read_start(entry->d_name);
    memcpy(data_name, entry->d_name, length + 1);
    data_name[length - 1] = 'D';
    if (stat(data_name, &st) == 0)
      printf("%-12s %7lld rnews\n", data_name, (long long)st.st_size);
    else
      printf("%-12s Error finding file (either missing or settings are wrong)\n", data_name);
  }
  closedir(dir);
  return 0;
}
