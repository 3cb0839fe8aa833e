// Spool name munging: the DOS name under which the spool keeps a UUCP file.
//
// A UUCP spool name such as D.feedsitA1b2 is a prefix ("D.", "X." or
// "C."), the start of the site name the file was spooled for, and a rest
// whose letters may be of either case.  DOS names have no lower case, so
// the spool stores the file as a case digit (which of the last five
// characters of the rest were lower case), the rest in upper case, '.' and
// the prefix letter: 2A1B2.D.
#ifndef VESK_MUNGER_H
#define VESK_MUNGER_H

#include <cstdint>

// Returns the DOS name of uucp_name, made for the feed (remotename) or for
// us (ourname), whichever site name matches its start for the most
// characters (remotename on a tie).  Returns "BOGUS" for a name without an
// accepted prefix and "MUNGE_ER", after a warning on stderr, when neither
// site name matches.  A DOS name lies in a static area that the next munge
// overwrites; copy it at once.
const char* TAMBRE_MUNGER(const char* uucp_name, const char* remotename, const char* ourname);

// Munges uucp_name for the site site_name, which is a work copy: it is cut
// to its first seven characters.  Returns the DOS name (in the static area)
// or "BOGUS" when the prefix is not accepted.
const char* munge163(char* site_name, const char* uucp_name);

// 2 to the power k for k from 0 to 7.  Any other k is a program fault: the
// message goes to stderr and the process exits with status 1.
std::int16_t pow2(std::int16_t k);

#endif
