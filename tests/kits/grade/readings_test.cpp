// The spine and salary readings against the framework's general conversions:
// a field's reading must be what the rules would get from asking the framework
// of that field, for the common codes read directly and for every odd text.
// Each text is put into each spine or salary field of an otherwise valid grade
// and read in the three input formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/validation/access.hpp"
#include "framework/validation/tables.hpp"
#include "kits/grade/grade.hpp"
#include "kits/grade/readings.hpp"
#include "tests/support/record.hpp"

namespace {

using grade::Field;

constexpr std::uint32_t all_formats[] = {rv::input_csv, rv::input_tab, rv::input_fixed};

rvtest::Record valid_grade() {
  return rvtest::Record{{"RECID", "47015"},      {"INSTID", "0001"},     {"INSTGRAD", "LEC01"},
                        {"GRADNAM", "Lecturer"}, {"MINSPINE", "F10"},    {"CONSPINE", "F15"},
                        {"MAXSPINE", "F20"},     {"MINSAL", "0020000"},  {"CONSAL", "0025000"},
                        {"MAXSAL", "0030000"}};
}

// The spine point as the rules read it before it had a reading of its own.
struct GeneralSpinePoint {
  bool none, on_spine, off_spine;
  std::uint32_t number;
};
GeneralSpinePoint general_spine_point(rv::Run& run, Field f) {
  const std::string_view code = rv::field_value(run, f);
  const std::string_view digits = rv::field_part(run, f, 1, 2);
  return {
      .none = code == "XXX",
      .on_spine =
          rv::matches_pattern("Cnn", code) && rv::field_part(run, f, 0, 1) == "F" && digits >= "01" && digits <= "51",
      .off_spine = code == "F99",
      .number = static_cast<std::uint32_t>(rv::field_part_long(run, f)),
  };
}

// The salary as the rules read it before it had a reading of its own.
struct GeneralSalary {
  bool none, valid;
  double value;
};
GeneralSalary general_salary(rv::Run& run, Field f) {
  return {
      .none = rv::field_value(run, f) == "XXXXXXX",
      .valid = rv::is_number_in_range(run, f, 0, 9999999),
      .value = rv::field_double(run, f),
  };
}

// Puts each text into each of the fields of an otherwise valid grade, in every
// input format (with `prepare` to change the record further), and runs `check`
// on the line.
template <typename Prepare, typename Check>
void in_every_place(std::span<const char* const> texts, std::span<const Field> fields, Prepare prepare, Check check) {
  for (const char* text : texts) {
    for (const Field f : fields) {
      for (const std::uint32_t format : all_formats) {
        SCOPED_TRACE("\"" + std::string(text) + "\" in field " + std::to_string(f + 1) + ", format " +
                     std::to_string(format));
        rvtest::Record record = valid_grade();
        record.set(std::string(rvtest::run().tables.fields[f].name), text);
        prepare(record, f);
        record.load(format);
        check(f);
      }
    }
  }
}

class GradeReadings : public ::testing::Test {
 protected:
  void SetUp() override { rvtest::bind(grade::kit()); }
  rv::Run& run = rvtest::run();
};

TEST_F(GradeReadings, SpinePointsReadAsTheGeneralConversionsReadThem) {
  const char* const texts[] = {
      "F01", "F10", "F51", "F00", "F52", "F98", "F99", "XXX", "G10", "f10", "A99", "F-1", "F+5", "F 5",
      "F5 ", "F1a", "FX9", "F9X", "F", "F5", "", "X", "XX", "XXXX", "XXx", "F100", "F010", "123", "\xC6" "10",
      "F\xB9" "9", "F9\xBA",
  };
  const Field fields[] = {grade::MINSPINE, grade::CONSPINE, grade::MAXSPINE};
  // The field after a spine field holds digits, for a short text to read on into.
  const auto digits_after = [&](rvtest::Record& record, Field f) {
    record.set(std::string(run.tables.fields[f + 1].name), "123");
  };
  in_every_place(texts, fields, digits_after, [&](Field f) {
    const grade::SpinePoint read = grade::read_spine_point(run, f);
    const GeneralSpinePoint general = general_spine_point(run, f);
    EXPECT_EQ(read.none(), general.none);
    EXPECT_EQ(read.on_spine(), general.on_spine);
    EXPECT_EQ(read.off_spine(), general.off_spine);
    EXPECT_EQ(read.number, general.number);
  });
}

TEST_F(GradeReadings, SalariesReadAsTheGeneralConversionsReadThem) {
  const char* const texts[] = {
      "0000000", "0004999", "0020000", "0150001", "9999999", "1234567", "XXXXXXX", "XXXXXX", "XXXXXXXX",
      "XXXXXXx", "00020000", "0002000X", "20000", "", "0", " 020000", "020000 ", "-020000", "+020000",
      "0020.50", "20000.5", "1e5", "00001e3", "00250O0", "002/000", "002:000", "00\xBA" "0000",
      "\xFF" "000000", "000000\x80", "abc",
  };
  const Field fields[] = {grade::MINSAL, grade::CONSAL, grade::MAXSAL};
  in_every_place(
      texts, fields, [](rvtest::Record&, Field) {},
      [&](Field f) {
        const grade::Salary read = grade::read_salary(run, f);
        const GeneralSalary general = general_salary(run, f);
        EXPECT_EQ(read.none(), general.none);
        EXPECT_EQ(read.valid(), general.valid);
        // The same double, bit for bit: the rules compare these with each other.
        EXPECT_EQ(read.value, general.value);
      });
}

// A reading belongs to the line it was made on: the next line is read afresh,
// also when the kit is bound again and the lines start over.
TEST_F(GradeReadings, EachLineHasItsOwnReading) {
  valid_grade().load();
  EXPECT_EQ(grade::grade_reading(run).min_salary.value, 20000.0);
  valid_grade().set("MINSAL", "0012345").set("MAXSPINE", "XXX").load();
  EXPECT_EQ(grade::grade_reading(run).min_salary.value, 12345.0);
  EXPECT_TRUE(grade::grade_reading(run).max_spine.none());
  rvtest::bind(grade::kit());
  valid_grade().load();
  EXPECT_EQ(grade::grade_reading(run).min_salary.value, 20000.0);
  EXPECT_FALSE(grade::grade_reading(run).max_spine.none());
}

}  // namespace
