/* floor_spool - read every inbound job of a spool, the least that vesk can do.
 *
 * usage: floor_spool
 *
 * In the current directory: reads the directory once (opendir/readdir),
 * reads each execute file "*.X" to its end (open, read, close) and stats
 * one name per job, the data file that goes with it (the execute file's
 * name with the extension "D").  vesk in does all of that and more (it
 * takes the data file's name from the job and munges it, matches DOS
 * patterns, prints rows), so this run's time is the floor that vesk's
 * time is measured against.  Prints how many jobs and data files it saw.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { BLOCK_SIZE = 2048, NAME_SIZE = 256 };

static int is_execute_name(const char *name, size_t length) {
  return length > 2 && name[length - 2] == '.' && (name[length - 1] == 'X' || name[length - 1] == 'x');
}

static void read_whole(const char *name) {
  unsigned char block[BLOCK_SIZE];
  int fd = open(name, O_RDONLY);
  if (fd < 0)
    return;
  for (;;) {
    ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
  }
  close(fd);
}

int main(void) {
  unsigned long jobs = 0;
  unsigned long found = 0;
  struct dirent *entry;
  DIR *dir = opendir(".");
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
    read_whole(entry->d_name);
    ++jobs;
    memcpy(data_name, entry->d_name, length + 1);
    data_name[length - 1] = 'D';
    if (stat(data_name, &st) == 0)
      ++found;
  }
  closedir(dir);
  printf("%lu jobs, %lu data files\n", jobs, found);
  return 0;
}
