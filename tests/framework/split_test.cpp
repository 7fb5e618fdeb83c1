// Cutting data and reference lines into fields: comma quoting, the lines the
// comma splitter refuses, surplus and missing fields, tabs and fixed widths.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/split.hpp"
#include "kits/contract/contract.hpp"
#include "tests/support/record.hpp"

namespace {

using namespace contract;

// A three-column line as the reference loaders split it, in a buffer of its own.
struct ThreeColumns {
  explicit ThreeColumns(const std::string& text) : line(text.begin(), text.end()) {
    line.push_back('\0');
    for (rv::FLD& row : rows) row.offset = 99;  // a position left by an earlier line
  }
  std::int32_t split_csv() { return rv::split_csv_line(line.data(), length(), rows); }
  std::int32_t split_tab() { return rv::split_tab_line(line.data(), length(), rows); }
  std::uint32_t length() const { return static_cast<std::uint32_t>(line.size() - 1); }
  std::string field(std::size_t i) const { return std::string(line.data() + rows[i].offset); }

  std::vector<char> line;
  std::array<rv::FLD, 3> rows{};
};

struct CsvCase {
  const char* line;
  std::int32_t result;
  std::vector<std::string> fields;  // the texts of the fields found
};

TEST(SplitCsv, QuotingAndFieldCounts) {
  const CsvCase cases[] = {
      {"47014,\"1001\",A", 3, {"47014", "1001", "A"}},
      {"x,\"y,z\",w", 3, {"x", "y,z", "w"}},
      {"x,\"\",w", 3, {"x", "", "w"}},
      {"\"q\",r,s", 3, {"q", "r", "s"}},
      {"a,b,c,d,e", 3, {"a", "b", "c,d,e"}},          // the last field keeps the rest
      {"a,\"b\"", 2, {"a", "b"}},                     // closing quote of a short line
      {"a,b\"c,x\",d", 3, {"a", "b\"c,x", "d"}},      // a quote inside a field opens a stretch
      {"a,\"b\"\n", 2, {"a", "b\"\n"}},               // a line feed may follow a closing quote
      {"", 1, {""}},
      {"a,,", 3, {"a", "", ""}},
      {"x,\"y\"z,w", -1, {}},
      {"x,\"a\"\"b\",w", -1, {}},                     // no escaped quote inside quotes
      {"\"a\"b,c,d", -1, {}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.line);
    ThreeColumns t(c.line);
    ASSERT_EQ(t.split_csv(), c.result);
    for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(t.field(i), c.fields[i]) << "field " << i;
  }
}

TEST(SplitCsv, FirstFieldPositionIsSetOnEveryLine) {
  ThreeColumns quoted("\"47014\",1001,A");
  ASSERT_EQ(quoted.split_csv(), 3);
  EXPECT_EQ(quoted.rows[0].offset, 1u);

  ThreeColumns plain("47014,1001,A");
  plain.rows[0].offset = 1;  // as the quoted line left it
  ASSERT_EQ(plain.split_csv(), 3);
  EXPECT_EQ(plain.rows[0].offset, 0u);
  EXPECT_EQ(plain.field(0), "47014");
}

TEST(SplitCsv, RefusedLineIsCutOnlyUpToTheFault) {
  ThreeColumns t("a,\"b\"c,d");
  ASSERT_EQ(t.split_csv(), -1);
  EXPECT_EQ(t.rows[2].offset, 99u);  // never reached
  EXPECT_EQ(t.line[6], ',');         // the comma after the fault is still data
}

TEST(SplitCsv, ShortLineLeavesLaterRowsAlone) {
  ThreeColumns t("a,b");
  ASSERT_EQ(t.split_csv(), 2);
  EXPECT_EQ(t.rows[2].offset, 99u);
}

class ContractLine : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::bind(contract::kit()); }

  rv::Run& run = rvtest::run();
};

TEST_F(ContractLine, FortyValuesFillThirtyFiveFields) {
  std::string line;
  for (int i = 1; i <= 40; ++i) {
    if (i > 1) line += ',';
    line += 'v';
    line += std::to_string(i);
  }
  rvtest::set_line(line);
  EXPECT_EQ(run.state.field_total, 35);
  EXPECT_EQ(rv::field_value(run, RECID), "v1");
  EXPECT_EQ(rv::field_value(run, GRADID), "v33");
  EXPECT_EQ(rv::field_value(run, PROF), "v35,v36,v37,v38,v39,v40");
}

TEST_F(ContractLine, MissingSeparatedFieldsReadAsEmpty) {
  // The previous line placed every field; the short one must not inherit them.
  rvtest::Record full{{"RECID", "47014"}, {"PROF", "1"}, {"GRADID", "G1"}};
  full.load();
  ASSERT_EQ(rv::field_value(run, PROF), "1");

  rvtest::set_line("47014,1001,\"A\"");
  EXPECT_EQ(run.state.field_total, 3);
  EXPECT_EQ(rv::field_value(run, CAMPID), "A");
  EXPECT_EQ(rv::field_value(run, STAFFID), "");
  EXPECT_EQ(rv::field_value(run, GRADID), "");
  EXPECT_EQ(rv::field_value(run, PROF), "");

  rvtest::set_line("47014\t1001", rv::input_tab);
  EXPECT_EQ(rv::field_value(run, INSTID), "1001");
  EXPECT_EQ(rv::field_value(run, CAMPID), "");
  EXPECT_EQ(rv::field_value(run, PROF), "");
}

TEST(SplitTab, TabsSeparateAndSurplusTabsEndTheLastField) {
  ThreeColumns t("47014\t1001\tA");
  t.split_tab();
  EXPECT_EQ(t.field(0), "47014");
  EXPECT_EQ(t.field(1), "1001");
  EXPECT_EQ(t.field(2), "A");

  ThreeColumns surplus("a\t\"b\"\tc\td");
  surplus.split_tab();
  EXPECT_EQ(surplus.field(1), "\"b\"");  // no quoting in tab-separated lines
  EXPECT_EQ(surplus.field(2), "c");
}

TEST_F(ContractLine, FixedLengthCountsFullFields) {
  rvtest::Record r{{"RECID", "47014"}, {"INSTID", "0001"}, {"CONTID", "C1"}, {"PROF", "1"}};
  const std::string line = r.fixed();
  ASSERT_EQ(line.size(), 138u);

  rvtest::set_line(line, rv::input_fixed);
  EXPECT_EQ(run.state.field_total, 35);
  EXPECT_EQ(rv::field_value(run, CONTID), "C1");  // trailing blanks gone
  EXPECT_EQ(rv::field_value(run, CAMPID), "");    // a field of blanks reads as empty
  EXPECT_EQ(rv::field_value(run, PROF), "1");

  rvtest::set_line(line.substr(0, 137), rv::input_fixed);
  EXPECT_EQ(run.state.field_total, 34);
}

TEST_F(ContractLine, FixedLengthFieldCutByTheLineEndIsNotTrimmed) {
  // GRADID starts at 126 and is 10 wide; the line ends 4 characters into it.
  std::string line = rvtest::Record{{"RECID", "47014"}}.fixed().substr(0, 126) + "AB  ";
  rvtest::set_line(line, rv::input_fixed);
  EXPECT_EQ(run.state.field_total, 32);
  EXPECT_EQ(rv::field_value(run, GRADID), "AB  ");
  EXPECT_EQ(rv::field_value(run, PROF), "");
}

TEST_F(ContractLine, FixedLengthTrimStopsAtTheFieldStart) {
  // An all-blank STAFFID must not eat into the CAMPID before it, and blanks
  // inside a field stay.
  rvtest::Record r{{"RECID", "47014"}, {"CAMPID", "A"}, {"CONTID", " 1 2\t"}};
  rvtest::set_line(r.fixed(), rv::input_fixed);
  EXPECT_EQ(rv::field_value(run, CAMPID), "A");
  EXPECT_EQ(rv::field_value(run, STAFFID), "");
  EXPECT_EQ(rv::field_value(run, CONTID), " 1 2");
}

}  // namespace
