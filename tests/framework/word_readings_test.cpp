// The readings of field texts a word or a block at a time must give what the
// plain character-by-character readings give, for every text: wherever it
// lies in the line buffer (at its very end too, where no word fits), outside
// it, and whatever lies around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/validation/access.hpp"
#include "framework/validation/chars.hpp"
#include "framework/validation/dates.hpp"
#include "framework/validation/reference.hpp"
#include "framework/validation/tables.hpp"
#include "tests/support/record.hpp"

namespace {

using namespace std::literals;

// Calls `check` with the text put at each of `places` in the line buffer.
// Digits fill the buffer around it, so that a reading that looked beyond the
// text would be seen.
template <typename Check>
void at_places(std::string_view text, std::initializer_list<std::size_t> places, Check check) {
  auto& buffer = rvtest::run().state.line_buffer;
  for (const std::size_t at : places) {
    std::fill(buffer.begin(), buffer.end(), '7');
    std::copy(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
    SCOPED_TRACE("at " + std::to_string(at));
    check(std::string_view(buffer.data() + at, text.size()));
  }
  buffer.fill('\0');
}

// Calls `check` with the text put where any text may lie: at the start of the
// line buffer, inside it, ending where a word still fits, at the buffer's very
// end (its slack included), and outside it.
template <typename Check>
void in_every_place(std::string_view text, Check check) {
  const std::size_t end = rvtest::run().state.line_buffer.size() - text.size();
  at_places(text, {std::size_t{0}, std::size_t{1}, std::size_t{301}, end - 8, end - 3, end}, check);
  const std::string outside = std::string(text) + "77777777";
  SCOPED_TRACE("outside the line buffer");
  check(std::string_view(outside.data(), text.size()));
}

// The same where a field's text may lie: in the line buffer, ending at the
// latest where its slack begins.
template <typename Check>
void in_every_field_place(std::string_view text, Check check) {
  const std::size_t end = rv::line_buffer_size - text.size();
  at_places(text, {std::size_t{0}, std::size_t{1}, std::size_t{301}, end - 3, end}, check);
}

// `base` with each byte value in turn at each of its positions.
void add_every_byte_at_every_place(std::vector<std::string>& texts, const std::string& base) {
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = base;
      text[at] = static_cast<char>(byte);
      texts.push_back(text);
    }
  }
}

// Texts of one to ten characters: digits, and digits with each byte value in
// turn at each position.
std::vector<std::string> awkward_digit_texts() {
  std::vector<std::string> texts;
  for (const std::string base : {"0", "9", "07", "99", "123", "0042", "31337", "000000", "9999999", "20090731",
                                 "999999999", "1234567890"}) {
    texts.push_back(base);
    add_every_byte_at_every_place(texts, base);
  }
  texts.emplace_back("");
  return texts;
}

std::int32_t plain_digits_number(std::string_view text, std::size_t width) {
  if (text.size() != width || width < 1 || width > 9) return -1;
  std::int32_t value = 0;
  for (const char c : text) {
    if (!rv::is_digit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Leading blanks, a sign and digits, held to the 32-bit bounds.
std::int32_t plain_whole(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && rv::is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && rv::is_digit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), 1LL << 40);
  value = negative ? -value : value;
  return static_cast<std::int32_t>(
      std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

TEST(WordReadings, DigitsAndWholeNumbersAreTheDigitByDigitReading) {
  std::vector<std::string> texts = awkward_digit_texts();
  for (const char* text : {" -42", "+7", "\t9", "4294967396", "-99999999999", "2147483647", "2147483648",
                           "-2147483648", "-2147483649", "00000000000000000000012", "- 3", "12ab"}) {
    texts.emplace_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::int32_t whole = plain_whole(text);
    in_every_place(text, [&](std::string_view view) {
      for (std::size_t width = 0; width <= 10; ++width) {
        ASSERT_EQ(rv::digits_number(view, width), plain_digits_number(text, width)) << "width " << width;
      }
      ASSERT_EQ(rv::text_long(view), whole);
    });
    in_every_field_place(text, [&](std::string_view view) {
      for (std::size_t width = 0; width <= 10; ++width) {
        ASSERT_EQ(rv::field_digits_number(view, width), plain_digits_number(text, width)) << "width " << width;
      }
    });
  }
}

// A date text as the date forms define it: the first of the patterns that
// matches, day, month and year from it, and the calendar.
rv::DateReading plain_date_reading(const std::string& text) {
  rv::DateReading r;
  const char* const patterns[] = {"nn?/nn?/nnnn", "n?/n?/nnnn", "n?/nn?/nnnn", "nn?/n?/nnnn", "nn?-nn?-nnnn",
                                  "n?-n?-nnnn",   "n?-nn?-nnnn", "nn?-n?-nnnn", "nnnnnnnn"};
  const auto matches = [&](const char* pattern) { return rv::matches_pattern(pattern, text); };
  if (std::none_of(std::begin(patterns), std::end(patterns), matches)) return r;
  std::int32_t day = 0, month = 0, year = 0;
  const std::size_t first = text.find_first_of("/-");
  if (first == std::string::npos) {
    year = std::stoi(text.substr(0, 4));
    month = std::stoi(text.substr(4, 2));
    day = std::stoi(text.substr(6, 2));
    r.eight_digits = true;
    r.written = std::stoi(text);
  } else {
    const std::size_t second = text.find_first_of("/-", first + 1);
    day = std::stoi(text.substr(0, first));
    month = std::stoi(text.substr(first + 1, second - first - 1));
    year = std::stoi(text.substr(second + 1));
  }
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const std::int32_t lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool special = day == 99 && month == 99 && year == 9999;
  const bool calendar = month >= 1 && month <= 12 && day >= 1 && day <= lengths[month - 1];
  r.form = year >= 1900 && year <= 9999 && (special || calendar) ? 2 : 1;
  if (r.form == 2) r.number = (year * 100 + month) * 100 + day;
  r.eight_digit_date = r.eight_digits && r.form == 2;
  return r;
}

TEST(WordReadings, DateReadingIsThePatternReading) {
  std::vector<std::string> texts = {"29/02/2008", "29/02/2009", "1/2/2009",   "01-02-2009", "1-12-2009", "01/02-2009",
                                    "2009/02/01", "1/2/09",     "99/99/9999", "99/12/9999", "31/99/9999", "31/12/1899",
                                    "01/13/2009", "0/1/2000",   "1/0/2000",   "",           "2009073",    "200907311"};
  for (const std::string base : {"20080229", "20090229", "20000229", "19000229", "19000101", "18991231", "99991231",
                                 "99999999", "99990099", "20091301", "20090100", "20090431", "20091231"}) {
    texts.push_back(base);
    add_every_byte_at_every_place(texts, base);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const rv::DateReading expected = plain_date_reading(text);
    in_every_place(text, [&](std::string_view view) {
      const rv::DateReading r = rv::read_date_text(view);
      ASSERT_EQ(r.form, expected.form);
      ASSERT_EQ(r.eight_digits, expected.eight_digits);
      ASSERT_EQ(r.eight_digit_date, expected.eight_digit_date);
      ASSERT_EQ(r.written, expected.written);
      ASSERT_EQ(r.yyyymmdd(), expected.number);
      ASSERT_EQ(r.is_open_ended(), expected.number == 99991231);
    });
  }
}

// Texts near a code: the code itself, cut short, made longer, and with each of
// its bytes changed.
template <std::size_t N>
void expect_code_is_equality(const char (&code)[N]) {
  const std::string exact(code, N - 1);
  std::vector<std::string> texts = {exact, exact + " ", exact + '\0', " " + exact, exact + exact};
  if (!exact.empty()) texts.push_back(exact.substr(1));
  if (!exact.empty()) texts.push_back(exact.substr(0, exact.size() - 1));
  for (std::size_t at = 0; at < exact.size(); ++at) {
    for (const int byte : {0, 1, 0x20, 0x30, 0x58, 0x7F, 0x80, 0xD8, 0xFF}) {
      std::string text = exact;
      text[at] = static_cast<char>(text[at] ^ byte);
      texts.push_back(text);
    }
  }
  for (const std::string& text : texts) {
    in_every_place(text,
                   [&](std::string_view view) { ASSERT_EQ(rv::is_code(view, code), text == exact) << exact; });
  }
}

TEST(WordReadings, CodeComparisonIsEquality) {
  expect_code_is_equality("");
  expect_code_is_equality("3");
  expect_code_is_equality("XX");
  expect_code_is_equality("XXX");
  expect_code_is_equality("XXXX");
  expect_code_is_equality("000.0");
  expect_code_is_equality("47014X");
  expect_code_is_equality("XXXXXXX");
  expect_code_is_equality("99991231");
  expect_code_is_equality("XXXXXXXXXX");
  expect_code_is_equality("ABCDEFGHIJKLMNOP");
  expect_code_is_equality("ABCDEFGHIJKLMNOPQ");
}

TEST(WordReadings, ValidEntryIsAnyEqualEntry) {
  // Codes of every length up to two beyond the packed ones, with bytes of
  // every kind, one of them twice.
  const std::vector<std::string> codes = {"",        "1",        "X",          "2A",        "XX",       "01",
                                          "C1150",   "caf\xe9",  std::string("A\0B", 3), "ABCDEFG",  "ABCDEFGH",
                                          "ABCDEFGHI", "\xff\xff", "9999999",   "2A"};
  // The first field's row views the list, so that a field text is looked up too.
  rv::Run& run = rvtest::run();
  rv::FLD& row = run.tables.fields[0];
  std::vector<std::string> texts;
  for (const std::string& code : codes) {
    texts.push_back(code);
    texts.push_back(code + " ");
    texts.push_back(" " + code);
    texts.push_back(code + '\0');
    if (!code.empty()) texts.push_back(code.substr(0, code.size() - 1));
    for (std::size_t at = 0; at < code.size(); ++at) {
      std::string text = code;
      text[at] = static_cast<char>(text[at] ^ 0x20);
      texts.push_back(text);
    }
  }
  const auto listed = [&](const std::string& text) {
    return std::find(codes.begin(), codes.end(), text) != codes.end();
  };
  for (const bool indexed : {false, true}) {
    rv::ReferenceSet set;
    rv::EntryList list;
    for (const std::string& code : codes) rv::add_list_entry(run, set, list, code);
    if (indexed) rv::finish_list(list);
    rv::view_into(list, row);
    SCOPED_TRACE(indexed ? "indexed" : "not indexed");
    for (const std::string& text : texts) {
      in_every_place(text,
                     [&](std::string_view view) { ASSERT_EQ(rv::is_valid_entry(row, view), listed(text)) << text; });
      // A field's text, read a word at a time, finds what any text finds.
      in_every_field_place(text, [&](std::string_view view) {
        for (std::size_t n = 0; n <= std::min<std::size_t>(view.size(), 8); ++n) {
          ASSERT_EQ(rv::loaded_word(view.data(), n), rv::text_word(view.data(), n)) << n;
        }
        run.tables.values[0] = view;
        ASSERT_EQ(rv::is_valid_code(run, 0), listed(text)) << text;
      });
    }
  }
  row = rv::FLD{};
  run.tables.values[0] = {};
}

// Leading blanks, a sign, digits with a point and an exponent, as the C
// library converts them; no digits give 0.
double plain_decimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && rv::is_blank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && rv::is_digit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && rv::is_digit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && rv::is_digit(text[j])) {
      while (j < text.size() && rv::is_digit(text[j])) ++j;
      i = j;
    }
  }
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

std::int32_t plain_tenths(const std::string& t) {
  if (t.size() != 5 || t[3] != '.') return -1;
  for (const std::size_t k : {0, 1, 2, 4}) {
    if (!rv::is_digit(t[k])) return -1;
  }
  return ((t[0] - '0') * 100 + (t[1] - '0') * 10 + (t[2] - '0')) * 10 + (t[4] - '0');
}

TEST(WordReadings, DecimalReadingIsTheLibraryConversion) {
  std::vector<std::string> texts = {"XXXXX", "",        " 12.5",  "+12.5",   "-12.5",   "-00.0",  "12.5e1",
                                    "1e5",   ".5",      "5.",     "-.",      "  ",      "\t1.5",  "100.0",
                                    "0100.0", "1000.0", "99.5",   "100.05",  "1.5E+3",  "1e-999", "1e999",
                                    "-X",    "12345678901234567890.5", "0x1A", "inf", "nan", "1,5"};
  for (const std::string base : {"100.0", "033.3", "000.0", "999.9"}) {
    add_every_byte_at_every_place(texts, base);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const double expected = plain_decimal(text);
    in_every_place(text, [&](std::string_view view) {
      ASSERT_EQ(rv::tenths_number(view), plain_tenths(text));
      const double value = rv::text_double(view);
      // To the last bit, the sign of a zero too.
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " " << expected;
    });
  }
}

// Numbers of 0 to 20 digits, with a point before, among or after them or
// none, blanks or a sign before them and an exponent or something else after
// them; and long ones, of up to 1023 characters.
std::vector<std::string> awkward_number_texts() {
  std::vector<std::string> numbers;
  for (std::size_t n = 0; n <= 20; ++n) {
    for (const std::string& run : {std::string("98765432109876543210").substr(20 - n), std::string(n, '9'),
                                  std::string(n, '0') + "1"}) {
      for (std::size_t point = 0; point <= run.size() + 1; ++point) {
        numbers.push_back(point <= run.size() ? run.substr(0, point) + "." + run.substr(point) : run);
      }
    }
  }
  std::vector<std::string> texts;
  for (const std::string& number : numbers) {
    for (const char* front : {"", " ", "\t\n\v\f\r-", "+", "-", "+-", "X"}) {
      for (const std::string_view back : {""sv, "e5"sv, "E-3"sv, "e+12"sv, "e"sv, "e-"sv, "."sv, "XXXX"sv, "\0" "7"sv}) {
        texts.push_back(front + number + std::string(back));
      }
    }
  }
  texts.insert(texts.end(), {std::string(1021, '0') + "12", std::string(1019, '0') + "12.5", std::string(1023, '9'),
                             "1" + std::string(30, '0'), "-1" + std::string(30, '0'), "0." + std::string(1000, '0') + "1",
                             std::string(1000, ' ') + "-4.25", std::string(500, '1') + "." + std::string(500, '2'),
                             "4294967296", "-4294967297", "9223372036854775808", "18446744073709551616", "XXXXX",
                             "XXXXXXXX", ""});
  return texts;
}

TEST(WordReadings, NumbersReadAsThePlainReadings) {
  for (const std::string& text : awkward_number_texts()) {
    SCOPED_TRACE(text);
    const std::int32_t whole = plain_whole(text);
    const double decimal = plain_decimal(text);
    in_every_place(text, [&](std::string_view view) {
      ASSERT_EQ(rv::text_long(view), whole);
      const double value = rv::text_double(view);
      // To the last bit, the sign of a zero too.
      ASSERT_EQ(std::memcmp(&value, &decimal, sizeof value), 0) << value << " " << decimal;
    });
  }
}

// Texts of digits only, compared whole at full width, whatever their length.
TEST(WordReadings, WideNumberInRangeIsEveryDigitAndTheWholeValue) {
  std::vector<std::string> texts;
  for (std::size_t n = 10; n <= 21; ++n) {
    for (const std::string& digits : {std::string(n - 1, '0') + "7", std::string(n - 10, '0') + "4294967295",
                                     std::string(n - 10, '0') + "4294967296", std::string(n - 10, '0') + "1999999999",
                                     std::string(n, '9'), "1" + std::string(n - 1, '0')}) {
      texts.push_back(digits);
      for (const std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, n - 1}) {
        for (const char other : {' ', '.', '/', ':', '\0'}) {
          std::string text = digits;
          text[at] = other;
          texts.push_back(text);
        }
      }
    }
  }
  const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return rv::is_digit(c); });
    long long value = 0;
    for (const char c : text) value = digits ? std::min(value * 10 + (c - '0'), 1LL << 40) : 0;
    in_every_place(text, [&](std::string_view view) {
      for (const auto& [low, high] : {std::pair{0u, most}, std::pair{7u, 7u}, std::pair{1000000000u, 1999999999u},
                                     std::pair{most, most}}) {
        ASSERT_EQ(rv::is_wide_number_in_range(view, low, high), digits && low <= value && value <= high)
            << low << " " << high;
      }
    });
  }
}

TEST(WordReadings, PrintableTextIsEveryCharacterFrom32To127) {
  std::vector<std::string> texts = {""};
  for (const std::size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 60}) {
    const std::string plain(length, 'a');
    texts.push_back(plain);
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      for (const int byte : {0, 9, 31, 32, 126, 127, 128, 140, 200, 255}) {
        std::string text = plain;
        text[at] = static_cast<char>(byte);
        texts.push_back(text);
      }
    }
  }
  rv::Run& run = rvtest::run();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 127;
    });
    in_every_field_place(text, [&](std::string_view view) {
      run.tables.values[0] = view;
      run.handler.current_field = 0;
      for (const std::uint32_t max_length : {1u, 16u, 17u, 60u}) {
        ASSERT_EQ(rv::is_printable_text(run, max_length), !text.empty() && text.size() <= max_length && printable)
            << max_length;
      }
    });
  }
  run.tables.values[0] = {};
}

}  // namespace
