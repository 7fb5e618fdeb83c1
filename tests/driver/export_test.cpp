// The database export of one field: its text at its width, or a mask.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/driver/stops.hpp"
#include "framework/validation/access.hpp"
#include "framework/validation/dispatch.hpp"
#include "framework/validation/tables.hpp"
#include "tests/framework/scratch_dir.hpp"
#include "tests/support/record.hpp"
#include "tests/support/test_kit.hpp"

namespace {

// Zero means that no rule failed, so a mask for an error comes only from the rule number a test
// passes to exported().
std::uint32_t no_rule(rv::Run&) { return 0; }
// Answers no for whatever code it is given, yet the field is still exported for the kit's own
// record code.
std::int32_t never_applies(std::int32_t) { return 0; }

// ID, a date field, a field not flagged for export, one that applies to the
// kit's own record code only.
constexpr auto export_fields = rv::laid_out<4>({{
    {"ID", 5, no_rule},
    {.name = "WHEN", .length = 8, .validate = no_rule, .kind = rv::kind_date},
    {.name = "PRIVATE", .length = 3, .validate = no_rule, .export_flag = 0},
    {.name = "OWNONLY", .length = 2, .validate = no_rule, .applies = never_applies},
}});
constexpr std::array<rv::RULEDEF, 1> export_rules{{{1, 101, rv::level_error, 0, "ID must be valid."}}};
const rv::Kit export_kit{rvtest::test_kit_constants, export_fields, export_rules, rv::validate_fields<export_fields>};

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    rvtest::bind(export_kit);
    run.settings.database_mode = true;
    stream_ = std::make_unique<rvtest::TempStream>();
    out_ = stream_->get();
    run.files.exported = out_;
  }
  // The run's file pointers are dropped before the stream is closed, so the run is not left
  // holding a dead one.
  void TearDown() override {
    run.files = rv::RunFiles{};
    stream_.reset();
  }
  // Exports every field of the line, field 1 with `error_rule`.
  std::string exported(const std::string& line, std::uint32_t error_rule = 0) {
    rvtest::set_line(line);
    // The fields are written directly, with no record pass before them, so the first field's text
    // is set here by hand.
    run.state.first_field_text = rv::field_text(run, 0);
    // Each call writes from the start again, so the position afterwards is the length of this text
    // alone, and anything left from an earlier call is not read.
    std::rewind(out_);
    for (std::uint32_t i = 0; i < rv::field_count(run); ++i) {
      run.handler.current_field = i;
      rv::write_export_field(run, i == 0 ? error_rule : 0);
    }
    std::fflush(out_);
    const long n = std::ftell(out_);
    std::rewind(out_);
    std::string text(static_cast<std::size_t>(n), '\0');
    if (n > 0) std::fread(text.data(), 1, text.size(), out_);
    return text;
  }
  std::unique_ptr<rvtest::TempStream> stream_;
  std::FILE* out_ = nullptr;

  rv::Run& run = rvtest::run();
};

// The date takes ten characters though its field is eight wide, all nines become 31/12/9999, and
// 30 February, which does not exist, becomes ten blanks. Short values are filled with blanks on
// the right, so x gives "x ".
TEST_F(Export, FieldsAtTheirWidthsAndDatesInTheirCanonicalForm) {
  EXPECT_EQ(exported("47099,20090731,abc,xy"), "4709931/07/2009abcxy");
  EXPECT_EQ(exported("47099,99999999,abc,x"), "4709931/12/9999abcx ");
  EXPECT_EQ(exported("47099,20090230,ab,xy"), "47099          ab xy");
}

TEST_F(Export, AnErrorMasksTheFieldWithDollars) { EXPECT_EQ(exported("47099,20090731,abc,xy", 101), "$$$$$31/07/2009abcxy"); }

// The first test exports abc from the same field, so the flag matters only under this setting.
TEST_F(Export, FlaggedOnlyExportMasksUnflaggedFields) {
  run.settings.export_flagged_only = true;
  EXPECT_EQ(exported("47099,20090731,abc,xy"), "4709931/07/2009###xy");
}

// 47199 is not the kit's own code, so the applies function is asked and OWNONLY is masked at its
// width of two.
TEST_F(Export, AVariantRecordMasksFieldsThatDoNotApply) {
  EXPECT_EQ(exported("47199,20090731,abc,xy"), "4719931/07/2009abc##");
}

}  // namespace
