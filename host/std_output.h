// Whether what a tool wrote to standard output arrived.
//
// A listing that could not be written (a full disk, a closed descriptor)
// must not end as if it had been: the tool says so on standard error and
// ends with status 1.  A broken pipe ends the process by its signal before
// any of this is asked, as for every other command-line tool.
#ifndef HOST_STD_OUTPUT_H
#define HOST_STD_OUTPUT_H

#include <string_view>

// Writes "<program>: cannot write to standard output: <reason>" and a
// newline to standard error; error is the errno of the failed write, or 0
// when it is not known (the line then ends after "output").
void report_output_failure(std::string_view program, int error);

// Flushes the standard output stream.  True when everything written to it
// arrived; otherwise reports the failure (above) and returns false.
bool flush_standard_output(std::string_view program);

#endif
