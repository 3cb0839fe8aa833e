#include "vesk/munger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

struct MungeOutcome {
  std::string result;
  std::string stderr_text;
};

// Runs TAMBRE_MUNGER with stderr captured.
MungeOutcome munge_capturing(const char* uucp_name, const char* remotename, const char* ourname) {
  testing::internal::CaptureStderr();
  const std::string result = TAMBRE_MUNGER(uucp_name, remotename, ourname);
  return {result, testing::internal::GetCapturedStderr()};
}

std::string no_match_warning(const std::string& uucp_name, const std::string& remotename,
                             const std::string& ourname) {
  return "**WARNING**  TAMBRE_MUNGER(" + uucp_name + "," + remotename + "," + ourname +
         ") - NO MATCH FOUND TO MUNGE!";
}

struct MungeCase {
  const char* uucp_name;
  const char* result;
};

// remotename feedsite, ourname oursite.  The comment on each row gives the
// name chosen, the length matched, the rest and the case value.
constexpr MungeCase FEEDSITE_OURSITE_CASES[] = {
    {"D.feedsitA1b2", "2A1B2.D"},          // remote 7, A1b2, 2
    {"X.oursiteC0042", "0C0042.X"},        // our 7, C0042, 0
    {"D.feedsiteA1b2", "IEA1B2.D"},        // remote 8, eA1b2, 18
    {"C.oursitN1a2B", "4N1A2B.C"},         // our 6, N1a2B, 4
    {"D.oursitEbcdef", "VEBCDEF.D"},       // our 6, Ebcdef, 31
    {"D.oursitEaBcdef", "FEABCDEF.D"},     // our 6, tail aBcdef, 47 -> 15
    {"D.oursitEABcdef", "FEABCDEF.D"},     // our 6, tail ABcdef, 15
    {"X.feedsitAbcdefg", "VABCDEFG.X"},    // remote 7, tail bcdefg, 63 -> 31
    {"D.fxxxxxxA1234", "0XXXXXXA1234.D"},  // remote 1, tail xA1234, 32 -> 0
    {"d.oursitex", "1X.D"},                // our 7, x, 1
    {"D.oursit", "0.D"},                   // our 6, empty rest
    {"D.other0A0001", "0THER0A0001.D"},    // our 1, ther0A0001, 0
    {"Q.oursitA0001", "BOGUS"},            // our 6, prefix refused
    {"D.zzzzzzA0001", "MUNGE_ER"},         // no match
};

TEST(TambreMunger, MapsSpoolNamesForFeedsiteAndOursite) {
  for (const MungeCase& c : FEEDSITE_OURSITE_CASES) {
    SCOPED_TRACE(c.uucp_name);
    const MungeOutcome out = munge_capturing(c.uucp_name, "feedsite", "oursite");
    EXPECT_EQ(out.result, c.result);
    const bool warns = std::strcmp(c.result, "MUNGE_ER") == 0;
    EXPECT_EQ(out.stderr_text, warns ? no_match_warning(c.uucp_name, "feedsite", "oursite") : "");
  }
}

struct SiteCase {
  const char* uucp_name;
  const char* remotename;
  const char* ourname;
  const char* result;
};

constexpr SiteCase SITE_CASES[] = {
    // A short name is padded with '-'; the hyphens that matched stay.
    {"D.abc-----A123", "abc", "oursite", "0-----A123.D"},
    {"D.abcA123", "abc", "oursite", "0A123.D"},
    // The longer match wins, whichever name gives it.
    {"D.feedsitA1234", "feed", "feedsite", "0A1234.D"},
    // At equal length remotename wins: ourname ab- would leave "-x".
    {"D.ab--x", "ab", "ab-", "1--X.D"},
    {"D.ab--x", "ab-", "ab", "1-X.D"},
    // Site names compare case-sensitively.
    {"D.feedsitA1b2", "FEEDSITE", "oursite", "MUNGE_ER"},
    // No site part at all.
    {"D.", "feedsite", "oursite", "MUNGE_ER"},
    {"D", "feedsite", "oursite", "MUNGE_ER"},
    {"", "feedsite", "oursite", "MUNGE_ER"},
    // Bytes from 0x80 up are not lower case and are not raised.
    {"D.feedsit\xE0\xC1\xFF"
     "b",
     "feedsite", "oursite",
     "1\xE0\xC1\xFF"
     "B.D"},
    {"X.\xE9toileAb", "feedsite", "\xE9toile", "1AB.X"},
};

TEST(TambreMunger, ChoosesTheSiteNameByLongestCaseSensitiveMatch) {
  for (const SiteCase& c : SITE_CASES) {
    SCOPED_TRACE(std::string(c.uucp_name) + " " + c.remotename + " " + c.ourname);
    const MungeOutcome out = munge_capturing(c.uucp_name, c.remotename, c.ourname);
    EXPECT_EQ(out.result, c.result);
    const bool warns = std::strcmp(c.result, "MUNGE_ER") == 0;
    EXPECT_EQ(out.stderr_text, warns ? no_match_warning(c.uucp_name, c.remotename, c.ourname) : "");
  }
}

TEST(TambreMunger, FixedResultsLeaveTheLastDosNameInPlace) {
  const char* name = TAMBRE_MUNGER("D.feedsitA1b2", "feedsite", "oursite");
  ASSERT_STREQ(name, "2A1B2.D");

  const char* bogus = TAMBRE_MUNGER("Q.oursitA0001", "feedsite", "oursite");
  EXPECT_STREQ(bogus, "BOGUS");
  EXPECT_NE(bogus, name);

  testing::internal::CaptureStderr();
  const char* error = TAMBRE_MUNGER("D.zzzzzzA0001", "feedsite", "oursite");
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(error, "MUNGE_ER");
  EXPECT_NE(error, name);

  EXPECT_STREQ(name, "2A1B2.D");
  // The next DOS name goes to the same place.
  EXPECT_EQ(TAMBRE_MUNGER("X.oursiteC0042", "feedsite", "oursite"), name);
  EXPECT_STREQ(name, "0C0042.X");
}

TEST(TambreMunger, LongSiteNamesMatchByTheirStartAndShowWholeInTheWarning) {
  const std::string long_remote = "feedsit" + std::string(200, 'x');
  const std::string long_our = "oursite" + std::string(248, 'y');  // 255
  EXPECT_EQ(munge_capturing("D.feedsitA1b2", long_remote.c_str(), "oursite").result, "2A1B2.D");
  EXPECT_EQ(munge_capturing("D.feedsitxA1", long_remote.c_str(), "oursite").result, "4XA1.D");
  EXPECT_EQ(munge_capturing("D.oursiteyb", "feedsite", long_our.c_str()).result, "3YB.D");

  const MungeOutcome out = munge_capturing("D.zzzzzzA0001", long_remote.c_str(), long_our.c_str());
  EXPECT_EQ(out.result, "MUNGE_ER");
  EXPECT_EQ(out.stderr_text, no_match_warning("D.zzzzzzA0001", long_remote, long_our));
}

TEST(TambreMunger, LongestUucpNameFitsTheResultArea) {
  // 254 characters: prefix, seven of the site name, a rest of 245.
  const std::string rest = std::string(244, 'A') + "b";
  const std::string uucp_name = "D.feedsit" + rest;
  ASSERT_EQ(uucp_name.size(), 254U);
  EXPECT_EQ(munge_capturing(uucp_name.c_str(), "feedsite", "oursite").result,
            "1" + std::string(244, 'A') + "B.D");
}

struct Munge163Case {
  const char* site_name;
  const char* uucp_name;
  const char* result;
};

constexpr Munge163Case MUNGE163_CASES[] = {
    // The common part ends at the end of the site name ...
    {"ab", "D.abcdef", "FCDEF.D"},
    // ... at the first difference, or is empty.
    {"abq", "D.abcdef", "FCDEF.D"},
    {"zz", "X.abc", "7ABC.X"},
    // Only the first seven characters of the site name count.
    {"feedsite", "D.feedsiteA1b2", "IEA1B2.D"},
    // Lower-case prefix letters pass and are raised.
    {"oursite", "x.oursiteA", "0A.X"},
    {"oursite", "c.oursiteA", "0A.C"},
    // Refused prefixes.
    {"oursite", "Q.oursiteA", "BOGUS"},
    {"oursite", "D-oursiteA", "BOGUS"},
    {"oursite", "DDoursiteA", "BOGUS"},
    {"oursite", "D", "BOGUS"},
    {"oursite", "", "BOGUS"},
};

TEST(Munge163, MungesForTheGivenSiteName) {
  for (const Munge163Case& c : MUNGE163_CASES) {
    SCOPED_TRACE(std::string(c.site_name) + " " + c.uucp_name);
    char site[256];
    std::strcpy(site, c.site_name);
    testing::internal::CaptureStderr();
    EXPECT_STREQ(munge163(site, c.uucp_name), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(Munge163, CutsItsSiteNameToSevenCharacters) {
  char site[256] = "feedsite";
  munge163(site, "D.feedsiteA1b2");
  EXPECT_STREQ(site, "feedsit");

  std::memset(site, 'q', 255);
  site[255] = '\0';
  EXPECT_STREQ(munge163(site, "D.qqqqqqqA"), "0A.D");
  EXPECT_STREQ(site, "qqqqqqq");
}

TEST(Munge163, ResultNeverOverflowsTheResultArea) {
  char site[256] = "zz";
  // 254 characters and nothing in common: the rest has 252 characters and
  // the result 255, the most the area holds.
  const std::string longest = "D." + std::string(251, 'A') + "b";
  EXPECT_EQ(munge163(site, longest.c_str()), "1" + std::string(251, 'A') + "B.D");

  // A longer name than callers pass loses the end of its rest.
  const std::string too_long = "D." + std::string(251, 'A') + "b" + std::string(150, 'c');
  EXPECT_EQ(munge163(site, too_long.c_str()), "1" + std::string(251, 'A') + "B.D");
}

TEST(Pow2, GivesThePowersOfTwoUpToSeven) {
  constexpr std::int16_t EXPECTED[] = {1, 2, 4, 8, 16, 32, 64, 128};
  for (std::int16_t k = 0; k < 8; ++k)
    EXPECT_EQ(pow2(k), EXPECTED[k]) << "k = " << k;
}

const std::string POW2_FAULT =
    "Out of range in function'munge163/pow2()'\n"
    "        --THIS SHOULD NEVER HAPPEN--\n";

TEST(Pow2DeathTest, OutOfRangeEndsTheProgramWithStatusOne) {
  const testing::Matcher<const std::string&> fault_text(POW2_FAULT);
  EXPECT_EXIT(pow2(8), testing::ExitedWithCode(1), fault_text);
  EXPECT_EXIT(pow2(-1), testing::ExitedWithCode(1), fault_text);
}

// Where the child of a death test writes its standard output.  On Windows
// that child runs the test from its start again, in a process of its own:
// the path reaches it through the environment, so that both look at one
// file and not at a temporary directory each.
constexpr char CHILD_STDOUT[] = "MUNGER_TEST_CHILD_STDOUT";

TEST(Pow2DeathTest, OutOfRangeFlushesBufferedOutputOnTheWayOut) {
  std::unique_ptr<temp_dir> tmp;
  std::string path;
  static std::string setting;  // putenv keeps the string itself
  if (const char* given = std::getenv(CHILD_STDOUT); given != nullptr && given[0] != '\0') {
    path = given;
  } else {
    tmp = std::make_unique<temp_dir>();
    path = tmp->file("stdout");
    setting = std::string(CHILD_STDOUT) + "=" + path;
    putenv(setting.data());
  }
  EXPECT_EXIT(
      {
        if (std::freopen(path.c_str(), "w", stdout) == nullptr)
          std::_Exit(2);
        std::setvbuf(stdout, nullptr, _IOFBF, 512);
        std::fputs("pending row", stdout);
        pow2(8);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(read_file(path), "pending row");
  setting = std::string(CHILD_STDOUT) + "=";
  putenv(setting.data());
}

}  // namespace
