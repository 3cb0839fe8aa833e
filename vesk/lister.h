// vesk's lister: the command line, the listing loop, the execute-file
// reader and the job row.
#ifndef VESK_LISTER_H
#define VESK_LISTER_H

#include <cstddef>

constexpr std::size_t VESK_TEXT_SIZE = 256;  // every name, field and line buffer

// Program-wide state, set once by parse_lister_args.
extern char remotename[VESK_TEXT_SIZE];  // the feed's UUCP site name
extern char ourname[VESK_TEXT_SIZE];     // our own UUCP site name
extern int listing_inbound;              // 1: inbound "*.X", 0: outbound "*.XQT"

// The argument vector as the program was started with it.
extern int vesk_argc;
extern char** vesk_argv;

// The job fields of the execute file being read.
extern char job_command[VESK_TEXT_SIZE];  // "C" line: the command
extern char job_input[VESK_TEXT_SIZE];    // "I" line: UUCP name of the input file
extern char job_data[VESK_TEXT_SIZE];     // "F" line: UUCP name of the data file

// Fills remotename, ourname and listing_inbound from MYFEED, MYSITE and the
// arguments; ends the program through the usage text when the command line
// is unusable.
void parse_lister_args();

// Prints the usage text and ends the program with status 0.
[[noreturn]] void print_lister_usage();

// Reads one execute file of the current directory and prints its job row,
// if it has a command and a file.  Every failure is silent.
void read_execute_file(const char* name);

// Prints the row of a job whose file has the UUCP name uucp_name; nothing
// when the name is empty.
void print_job_row(const char* uucp_name, const char* command);

#endif
