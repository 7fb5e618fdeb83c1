// --version: how it is asked for, and the line it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/options.hpp"
#include "kits/contract/contract.hpp"
#include "kits/grade/grade.hpp"
#include "kits/person/person.hpp"

namespace {

using namespace check;

// The option may stand before or after others, and a RETURN beside it is accepted too.
TEST(VersionOption, NeedsNoReturnInEitherSpelling) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"-V"}, {"--country", "wales", "--version"}, {"--version", "r"}}) {
    // Made anew for each spelling, so a flag set by one cannot make the next pass.
    Options options;
    std::string why;
    ASSERT_TRUE(parse_options(args, options, why)) << args[0] << ": " << why;
    EXPECT_TRUE(options.version) << args[0];
    EXPECT_FALSE(options.help) << args[0];
  }
}

TEST(VersionOption, IsNotSetByOtherOptionsNorHidesBadUsage) {
  Options options;
  std::string why;
  ASSERT_TRUE(parse_options({"--help"}, options, why));
  EXPECT_FALSE(options.version);
  // After -- it is a RETURN's name.
  Options named;
  ASSERT_TRUE(parse_options({"--", "--version"}, named, why));
  EXPECT_FALSE(named.version);
  EXPECT_EQ(named.returns, (std::vector<std::string>{"--version"}));
  // An unknown option after --version still fails the parse and gives a reason, so asking for the
  // version does not end the reading of the arguments.
  Options bad;
  EXPECT_FALSE(parse_options({"--version", "--colour"}, bad, why));
  EXPECT_FALSE(why.empty());
  EXPECT_NE(std::string(usage_text).find("--version"), std::string::npos);
}

// The expected line is built from the kits' own constants, so a new rules version needs no change
// here; only the wording, the order of the programs and the line end are fixed.
TEST(VersionLine, NamesTheVersionAndEachProgramsRulesVersion) {
  const std::string version_text = version;
  ASSERT_FALSE(version_text.empty());
  // A build that does not set the version fails here, before the line is compared.
  EXPECT_NE(version_text, "unknown") << "the build passes no version";
  const std::string rules = "47013: rules version " + std::string(person::kit().constants.rules_version) +
                            ", 47014: rules version " + std::string(contract::kit().constants.rules_version) +
                            ", 47015: rules version " + std::string(grade::kit().constants.rules_version);
  EXPECT_EQ(version_line(),
            "oske-check " + version_text + " (programs " + rules + "; framework " + version_text + ")\n");
}

}  // namespace
