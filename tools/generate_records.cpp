// Writes synthetic data files for the three validators: records that pass every
// rule in a run without country switches, with a chosen share of faulty fields.
//
//   generate_records --kit contract|person|grade --format csv|tab|fixed
//                    --records N [--seed S] [--faults F] [--skew] [--jacs file]
//                    [--quote P] [--crlf] [--out file]
//   generate_records --list postcode|jacs --entries N [--seed S] [--out file]
//
// The same seed gives the same file on every platform: the generator draws from
// its own splitmix64 stream, never from the library's engines or distributions.
// --faults F puts about F faulty fields into every 100 records (20: one faulty
// field in five records). Each fault breaks one field and leaves every other
// field of the record passing, so a run reports about one error per fault; the
// number of faults written goes to the standard error stream.
//
// The codes drawn are those of the example valid-entries files (examples/<kit>/)
// and the widths those of the kits' field tables; evenly, or with --skew as in a
// year's returns, a few codes of each list in most records and a long tail.
// --jacs takes the subjects from a JACS list file instead of the example list.
// --quote P puts about P per cent of the comma-separated fields in double
// quotes, as a spreadsheet may; --crlf ends the lines in CR LF. With any of
// them valid records stay valid, and each fault still gives one error.
//
// --list writes a reference list the size of a year's instead of records: the
// postcodes (2,600,000 entries make about 95 MB) or the JACS subjects, sorted,
// each code once, in the lines the programs read (POSTCODE,AB10 1AA,"...").
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Random stream

// Places in a list of n codes drawn with weight 1 / rank^s, s = 9/8: a few
// codes fill most records and the rest make a long tail, as in a year's
// returns. 9/8 rather than a rounder 1.1 so that each weight takes square
// roots alone, which every platform rounds alike: a seed's file stays the same
// everywhere.
class Zipf {
 public:
  explicit Zipf(std::uint32_t n) : cumulative_(n == 0 ? 1 : n) {
    double sum = 0;
    for (std::size_t i = 0; i < cumulative_.size(); ++i) {
      const double rank = static_cast<double>(i + 1);
      sum += 1.0 / (rank * std::sqrt(std::sqrt(std::sqrt(rank))));
      cumulative_[i] = sum;
    }
  }
  // The place drawn by 64 random bits.
  std::uint32_t draw(std::uint64_t bits) const {
    const double u = static_cast<double>(bits >> 11) * 0x1p-53 * cumulative_.back();
    const auto at = std::upper_bound(cumulative_.begin(), cumulative_.end(), u);
    const auto place = static_cast<std::size_t>(at - cumulative_.begin());
    return static_cast<std::uint32_t>(place < cumulative_.size() ? place : cumulative_.size() - 1);
  }

 private:
  std::vector<double> cumulative_;
};

// One table for each list length, made when first drawn from.
const Zipf& zipf_of(std::uint32_t n) {
  static std::vector<std::unique_ptr<Zipf>> tables;
  if (n >= tables.size()) tables.resize(std::size_t{n} + 1);
  if (!tables[n]) tables[n] = std::make_unique<Zipf>(n);
  return *tables[n];
}

struct Rng {
  std::uint64_t state;
  bool skewed = false;  // codes drawn by their rank in the list rather than evenly

  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to n-1, by multiply and shift (no modulo bias worth the name for small n).
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32); }
  // lo to hi, both included.
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(below(static_cast<std::uint32_t>(hi - lo + 1)));
  }
  bool percent(std::uint32_t p) { return below(100) < p; }
  // The place of a code in a list of n: even draws, or by rank when skewed.
  // Unskewed, the same draw as below(n), so that the even files stay as they were.
  std::uint32_t code_below(std::uint32_t n) { return skewed ? zipf_of(n).draw(next()) : below(n); }
  // A code numbered lo to hi, the lower numbers the commoner when skewed.
  std::int32_t code_between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(code_below(static_cast<std::uint32_t>(hi - lo + 1)));
  }
  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& codes) {
    return codes[code_below(N)];
  }
};

// ---------------------------------------------------------------------------
// One record: a fixed slot of text per field

constexpr std::size_t max_fields = 35;
constexpr std::size_t slot_size = 64;

struct Value {
  std::array<char, slot_size> text{};
  std::uint32_t size = 0;

  std::string_view view() const { return {text.data(), size}; }
  bool is(std::string_view s) const { return view() == s; }
  char operator[](std::size_t i) const { return i < size ? text[i] : '\0'; }
};

struct Record {
  std::array<Value, max_fields> values;

  Value& operator[](std::size_t i) { return values[i]; }
  const Value& operator[](std::size_t i) const { return values[i]; }

  void set(std::size_t field, std::string_view s) {
    Value& v = values[field];
    v.size = static_cast<std::uint32_t>(s.size() < slot_size ? s.size() : slot_size);
    std::memcpy(v.text.data(), s.data(), v.size);
  }
  // A number with leading zeroes to the width.
  void set_number(std::size_t field, std::uint32_t number, std::uint32_t width) {
    Value& v = values[field];
    v.size = width;
    for (std::uint32_t i = width; i-- > 0;) {
      v.text[i] = static_cast<char>('0' + number % 10);
      number /= 10;
    }
  }
  // A proportion or full-time equivalence "nnn.n" from its tenths.
  void set_tenths(std::size_t field, std::uint32_t tenths) {
    Value& v = values[field];
    set_number(field, tenths / 10, 3);
    v.text[3] = '.';
    v.text[4] = static_cast<char>('0' + tenths % 10);
    v.size = 5;
  }
  // A prefix followed by a number without leading zeroes.
  void set_code(std::size_t field, std::string_view prefix, std::uint32_t number) {
    std::array<char, 12> digits{};
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    Value& v = values[field];
    std::memcpy(v.text.data(), prefix.data(), prefix.size());
    v.size = static_cast<std::uint32_t>(prefix.size());
    while (n > 0) v.text[v.size++] = digits[--n];
  }
  std::uint32_t number(std::size_t field) const {
    std::uint32_t n = 0;
    for (char c : values[field].view()) {
      if (c < '0' || c > '9') break;
      n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n;
  }
};

// ---------------------------------------------------------------------------
// Dates as YYYYMMDD numbers and as days from 1 March of year 0, so that a span
// between two dates can be drawn uniformly.

constexpr std::uint32_t open_ended = 99991231;

std::int32_t days_from_date(std::uint32_t yyyymmdd) {
  std::int32_t y = static_cast<std::int32_t>(yyyymmdd / 10000);
  const std::int32_t m = static_cast<std::int32_t>(yyyymmdd / 100 % 100);
  const std::int32_t d = static_cast<std::int32_t>(yyyymmdd % 100);
  y -= m <= 2;
  const std::int32_t era = y / 400;
  const std::int32_t yoe = y - era * 400;
  const std::int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

std::uint32_t date_from_days(std::int32_t z) {
  const std::int32_t era = z / 146097;
  const std::int32_t doe = z - era * 146097;
  const std::int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int32_t mp = (5 * doy + 2) / 153;
  const std::int32_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int32_t m = mp + (mp < 10 ? 3 : -9);
  const std::int32_t y = yoe + era * 400 + (m <= 2);
  return static_cast<std::uint32_t>(y * 10000 + m * 100 + d);
}

std::uint32_t date_between(Rng& rng, std::uint32_t first, std::uint32_t last) {
  return date_from_days(rng.between(days_from_date(first), days_from_date(last)));
}

std::uint32_t next_day(std::uint32_t date) { return date_from_days(days_from_date(date) + 1); }

// A salary spine point: a letter and two digits.
void set_point(Record& r, std::size_t field, char letter, std::uint32_t point) {
  Value& v = r[field];
  v.size = 3;
  v.text[0] = letter;
  v.text[1] = static_cast<char>('0' + point / 10 % 10);
  v.text[2] = static_cast<char>('0' + point % 10);
}

// A date field whose day is 00: not a date, and numerically before the date it
// replaces, so that comparisons of raw numbers with other fields still hold.
void spoil_day(Record& r, std::size_t field) {
  Value& v = r[field];
  if (v.size == 8) {
    v.text[6] = '0';
    v.text[7] = '0';
  }
}

// ---------------------------------------------------------------------------
// Codes shared by the kits

constexpr std::array<std::string_view, 11> institutions{"0001", "0002", "0003", "0004", "0005", "0006",
                                                         "0007", "0008", "0009", "0010", "1001"};

// Institution identifiers plus 1000 that the staff identifier may carry.
bool in_institution_table(std::uint32_t code) {
  if (code == 3001) return true;
  if (code < 1001 || code > 1210) return false;
  return code != 1005 && code != 1093 && code != 1130 && code != 1166;
}

// A staff identifier: two digits or XX, an institution plus 1000 or 00 and two
// digits, six digits, and the weighted modulus-10 check digit.
void set_staffid(Record& r, std::size_t field, Rng& rng) {
  Value& v = r[field];
  v.size = 13;
  for (;;) {
    if (rng.percent(10)) {
      v.text[0] = v.text[1] = 'X';
    } else {
      v.text[0] = static_cast<char>('0' + rng.below(10));
      v.text[1] = static_cast<char>('0' + rng.below(10));
    }
    std::uint32_t inst = 0;
    if (rng.percent(60)) {
      do inst = rng.percent(3) ? 3001 : static_cast<std::uint32_t>(rng.between(1001, 1210));
      while (!in_institution_table(inst));
    } else {
      inst = rng.below(100);
    }
    for (int i = 5; i >= 2; --i) {
      v.text[static_cast<std::size_t>(i)] = static_cast<char>('0' + inst % 10);
      inst /= 10;
    }
    for (std::size_t i = 6; i < 12; ++i) v.text[i] = static_cast<char>('0' + rng.below(10));
    static constexpr std::array<std::uint32_t, 4> weights{1, 3, 7, 9};
    std::uint32_t sum = 0;
    bool zeroes = true;
    for (std::size_t i = 0; i < 12; ++i) {
      const char c = v.text[i];
      if (c != 'X') sum += weights[i % 4] * static_cast<std::uint32_t>(c - '0');
      zeroes = zeroes && c == '0';
    }
    v.text[12] = static_cast<char>('0' + (10 - sum % 10) % 10);
    if (!zeroes) return;
  }
}

// Any other check digit.
void spoil_check_digit(Record& r, std::size_t field, Rng& rng) {
  Value& v = r[field];
  const std::uint32_t right = static_cast<std::uint32_t>(v.text[12] - '0');
  v.text[12] = static_cast<char>('0' + (right + 1 + rng.below(9)) % 10);
}

// A kit for the generator: its field widths, how a valid record is drawn and
// the faults that can be put into one.
using Mutator = bool (*)(Record&, Rng&);  // false: does not apply to this record

// Code lists read from reference files (--jacs): what a kit draws from in place
// of its own short list when one is given.
struct Lists {
  std::vector<std::string> subject_texts;
  std::vector<std::string_view> subjects;  // JACS codes, the commonest first when skewed
};

struct KitLayout {
  std::string_view name;
  std::uint32_t field_count;
  std::array<std::uint8_t, max_fields> widths;
  void (*fill)(Record&, Rng&, std::uint64_t index, const Lists&);
  const Mutator* faults;
  std::size_t fault_count;
};

// ---------------------------------------------------------------------------
// Contract record (47014)

namespace contract {

enum : std::size_t {
  RECID, INSTID, CAMPID, STAFFID, CONTID, TERMS, MOEMP, ACEMPFUN, CONFTE, TCHWLH, GRADE, SMPH, SOBS, PSCAG,
  SSOBS, SPOINT, SALREF, NHSCON, NHSCONGR, HSPEC, HEIJOINT, STARTCON, ENDCON, ACT1, CCENTRE1, CCPROP1, ACT2,
  CCENTRE2, CCPROP2, ACT3, CCENTRE3, CCPROP3, GRADID, CLINICAL, PROF
};

constexpr std::array<std::string_view, 35> campuses{"A", "B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M",
                                                     "N", "P", "R", "S", "T", "W", "Z", "1", "2", "3", "4", "5",
                                                     "6", "7", "8", "9", "Q", "U", "V", "X", "Y", "I", "O"};
constexpr std::array<std::string_view, 13> activities{"1",  "2A", "2B", "3A", "3B", "3C", "4A",
                                                       "4B", "5",  "6",  "7",  "8",  "9"};
constexpr std::array<std::string_view, 15> general_grades{"AC1",  "AC2",   "AC3",   "AC4",    "AC5",
                                                           "RA1",  "RA2",   "LEC",   "SLEC",   "PROF",
                                                           "TECH1", "ADMIN2", "100",  "200",    "GRADE07"};
constexpr std::array<std::string_view, 4> clinical_grades{"400", "410", "420", "430"};
constexpr std::array<std::string_view, 3> off_spine_grades{"500", "510", "900"};

bool clinical_centre(const Value& v) {
  return v.size == 2 && ((v[0] == '0' && v[1] >= '1' && v[1] <= '8') || v.is("29"));
}
bool non_clinical_centre(const Value& v) {
  if (v.is("XX")) return true;
  if (v.size != 2 || v[0] < '0' || v[0] > '9' || v[1] < '0' || v[1] > '9') return false;
  const int n = (v[0] - '0') * 10 + (v[1] - '0');
  return (n >= 10 && n <= 28) || (n >= 30 && n <= 57);
}

void fill(Record& r, Rng& rng, std::uint64_t index, const Lists&) {
  const bool atypical = rng.percent(15);
  r.set(RECID, atypical ? "47114" : "47014");
  r.set(INSTID, rng.pick(institutions));
  r.set(CAMPID, rng.pick(campuses));
  set_staffid(r, STAFFID, rng);
  r.set_code(CONTID, rng.percent(50) ? "C" : "K-", static_cast<std::uint32_t>(index % 1000000000 + 1));
  r.set(TERMS, atypical ? "3" : (rng.percent(70) ? "1" : "2"));
  const std::uint32_t moemp = atypical ? 3 + rng.code_below(3) : 1 + rng.code_below(4);
  r.set_number(MOEMP, moemp, 1);

  // One to three activities, each on a cost centre, with proportions that add
  // up to exactly 100.0; unused triples are XX, XX, XXXXX.
  const std::uint32_t used = rng.percent(55) ? 1 : rng.percent(65) ? 2 : 3;
  std::array<std::uint32_t, 3> tenths{1000, 0, 0};
  if (used == 2) {
    tenths[0] = static_cast<std::uint32_t>(rng.between(1, 999));
    tenths[1] = 1000 - tenths[0];
  } else if (used == 3) {
    tenths[0] = static_cast<std::uint32_t>(rng.between(1, 998));
    tenths[1] = static_cast<std::uint32_t>(rng.between(1, static_cast<std::int32_t>(999 - tenths[0])));
    tenths[2] = 1000 - tenths[0] - tenths[1];
  }
  bool is_2a = false;
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::size_t act = ACT1 + 3 * i;
    if (i < used) {
      r.set(act, rng.percent(35) ? "2A" : rng.pick(activities));
      is_2a = is_2a || r[act].is("2A");
      r.set_number(act + 1, static_cast<std::uint32_t>(rng.code_between(1, 57)), 2);
      r.set_tenths(act + 2, tenths[i]);
    } else {
      r.set(act, "XX");
      r.set(act + 1, "XX");
      r.set(act + 2, "XXXXX");
    }
  }
  // Every listed activity is 2A or one of the non-2A set.
  const bool all_non_2a = !is_2a;
  const bool contract_2a_not_atypical = is_2a && !atypical;

  if (all_non_2a) {
    r.set(ACEMPFUN, "X");
    r.set(TCHWLH, "X");
  } else {
    r.set_number(ACEMPFUN, 1 + rng.code_below(4), 1);
    if (atypical && rng.percent(30)) r.set(ACEMPFUN, "X");
    if (rng.percent(25)) r.set(TCHWLH, "X"); else r.set_number(TCHWLH, 1 + rng.code_below(3), 1);
  }

  // Contract dates: a start no later than the end of the reporting period, an
  // open end or an end after the start.
  std::uint32_t start = date_between(rng, 19850101, 20090731);
  if (atypical && rng.percent(10)) start = open_ended;
  std::uint32_t end = open_ended;
  if (rng.percent(45)) end = date_between(rng, start == open_ended ? 20000101 : start, 20090731);
  r.set_number(STARTCON, start, 8);
  r.set_number(ENDCON, end, 8);

  // A contract that ended by 31 July 2008 has no full-time equivalence; part
  // and hourly contracts are below full time; atypical ones below a half.
  std::uint32_t fte = 0;
  if (end == open_ended || end > 20080731) {
    if (atypical) fte = static_cast<std::uint32_t>(rng.between(1, 499));
    else if (moemp >= 3) fte = static_cast<std::uint32_t>(rng.between(1, 999));
    else fte = moemp == 1 && rng.percent(70) ? 1000 : static_cast<std::uint32_t>(rng.between(100, 1000));
  }
  r.set_tenths(CONFTE, fte);
  r.set(GRADE, "XX");
  r.set(SMPH, atypical ? "X" : (rng.percent(50) ? "1" : "2"));

  // Sources of salary: a sole source 01 is 100 per cent of it.
  if (atypical && rng.percent(30)) r.set(SOBS, "XX");
  else r.set_number(SOBS, rng.percent(35) ? 1 : 1 + rng.code_below(9), 2);
  if (r[SOBS].is("01")) {
    r.set(SSOBS, "01");
    r.set(PSCAG, "100.0");
  } else {
    if (atypical && rng.percent(30)) r.set(SSOBS, "XX");
    else r.set_number(SSOBS, 1 + rng.code_below(9), 2);
    if (atypical && rng.percent(30)) r.set(PSCAG, "XXXXX");
    else r.set_tenths(PSCAG, rng.below(1000));
  }

  // Grade, spine point and salary: clinical grades on the clinical spine
  // without a salary, off-spine grades with a salary and no point, others on
  // the general spine.
  const std::uint32_t grade_kind = rng.below(100);
  if (grade_kind < 10) {
    r.set(GRADID, rng.pick(clinical_grades));
    set_point(r, SPOINT, 'C', static_cast<std::uint32_t>(rng.between(1, 33)));
    r.set(SALREF, "XXXXXXX");
  } else if (grade_kind < 18) {
    r.set(GRADID, rng.pick(off_spine_grades));
    r.set(SPOINT, "XXX");
    r.set_number(SALREF, static_cast<std::uint32_t>(rng.between(7000, 300000)), 7);
  } else if (grade_kind < 25 && atypical && all_non_2a) {
    r.set(GRADID, "XXXXXXXXXX");
    r.set(SPOINT, "XXX");
    r.set(SALREF, "XXXXXXX");
  } else {
    r.set(GRADID, rng.pick(general_grades));
    if (rng.percent(80)) set_point(r, SPOINT, 'F', static_cast<std::uint32_t>(rng.between(1, 51)));
    else r.set(SPOINT, "XXX");
    if (rng.percent(90)) r.set_number(SALREF, static_cast<std::uint32_t>(rng.between(7000, 300000)), 7);
    else r.set(SALREF, "XXXXXXX");
  }

  // Markers: a 2A contract that is not atypical must say whether it is clinical
  // or professorial; on the clinical spine it is clinical.
  if (r[SPOINT][0] == 'C' && contract_2a_not_atypical) r.set(CLINICAL, "1");
  else if (contract_2a_not_atypical) r.set_number(CLINICAL, rng.code_below(2), 1);
  else r.set(CLINICAL, rng.percent(40) ? "X" : rng.percent(50) ? "0" : "1");
  if (contract_2a_not_atypical) r.set(PROF, rng.percent(85) ? "0" : "1");
  else r.set(PROF, rng.percent(40) ? "X" : rng.percent(85) ? "0" : "1");

  // Health service contract: none on non-clinical cost centres; one is needed
  // on a 2A activity charged to a clinical cost centre.
  bool clinical_pair = false;
  bool all_non_clinical = true;
  for (std::uint32_t i = 0; i < 3; ++i) {
    const Value& centre = r[CCENTRE1 + 3 * i];
    clinical_pair = clinical_pair || (r[ACT1 + 3 * i].is("2A") && clinical_centre(centre));
    all_non_clinical = all_non_clinical && non_clinical_centre(centre);
  }
  if (all_non_clinical) r.set(NHSCON, "X");
  else if (clinical_pair && !atypical) r.set_number(NHSCON, rng.code_below(4), 1);
  else r.set(NHSCON, rng.percent(40) ? "X" : rng.percent(40) ? "0" : rng.percent(50) ? "1" : "3");
  if (r[NHSCON].is("0") || r[NHSCON].is("X")) {
    r.set(NHSCONGR, "XX");
    r.set(HSPEC, "XX");
  } else {
    r.set_number(HSPEC, static_cast<std::uint32_t>(rng.code_between(1, 21)), 2);
    r.set_number(NHSCONGR, static_cast<std::uint32_t>(rng.code_between(1, 10)), 2);
  }
  if (rng.percent(85)) r.set(HEIJOINT, "XXXX");
  else r.set_number(HEIJOINT, static_cast<std::uint32_t>(rng.code_between(1, 10)), 4);
}

// Faults. Each breaks the field it names and keeps every cross-field rule of
// the other fields passing.
bool bad_recid(Record& r, Rng&) { r.set(RECID, "47015"); return true; }
bool bad_instid(Record& r, Rng& rng) {
  static constexpr std::array<std::string_view, 3> codes{"0099", "0011", "9999"};
  r.set(INSTID, rng.pick(codes));
  return true;
}
bool bad_campid(Record& r, Rng& rng) {
  static constexpr std::array<std::string_view, 3> codes{"a", "0", "#"};
  r.set(CAMPID, rng.pick(codes));
  return true;
}
bool bad_staffid(Record& r, Rng& rng) { spoil_check_digit(r, STAFFID, rng); return true; }
bool bad_contid(Record& r, Rng&) {
  Value& v = r[CONTID];
  if (v.size >= 20) return false;
  std::memmove(v.text.data() + 1, v.text.data(), v.size);
  v.text[0] = ' ';
  ++v.size;
  return true;
}
bool bad_terms(Record& r, Rng&) {
  if (r[TERMS].is("3")) return false;
  r.set(TERMS, "4");
  return true;
}
bool bad_moemp(Record& r, Rng&) { r.set(MOEMP, "6"); return true; }
bool bad_confte(Record& r, Rng& rng) { r.set(CONFTE, rng.percent(50) ? "100.1" : "99.9"); return true; }
bool bad_grade(Record& r, Rng&) { r.set(GRADE, "01"); return true; }
bool bad_sobs(Record& r, Rng&) {
  if (r[SOBS].is("01")) return false;
  r.set(SOBS, "10");
  return true;
}
bool bad_spoint(Record& r, Rng&) { r.set(SPOINT, r[SPOINT][0] == 'C' ? "C34" : "F52"); return true; }
bool bad_salref(Record& r, Rng& rng) { r.set(SALREF, rng.percent(50) ? "0300001" : "1000000"); return true; }
bool bad_startcon(Record& r, Rng&) { spoil_day(r, STARTCON); return true; }
bool bad_endcon(Record& r, Rng&) { spoil_day(r, ENDCON); return true; }
bool bad_act1(Record& r, Rng&) {
  if (r[ACT1].is("2A")) return false;  // would change what the contract is
  r.set(ACT1, "2C");
  return true;
}
bool bad_ccentre1(Record& r, Rng&) { r.set(CCENTRE1, "58"); return true; }
bool bad_ccprop1(Record& r, Rng&) {
  // Over 100.0, or the three proportions no longer add up.
  const std::uint32_t tenths = r.number(CCPROP1) * 10 + static_cast<std::uint32_t>(r[CCPROP1][4] - '0');
  r.set_tenths(CCPROP1, tenths == 1000 ? 1001 : tenths + 5);
  return true;
}
bool bad_heijoint(Record& r, Rng&) { r.set(HEIJOINT, "0099"); return true; }
bool bad_clinical(Record& r, Rng&) { r.set(CLINICAL, "5"); return true; }
bool bad_prof(Record& r, Rng&) { r.set(PROF, "7"); return true; }
bool bad_nhscongr(Record& r, Rng&) { r.set(NHSCONGR, "11"); return true; }
// Cross-field conflicts.
bool conflict_smph(Record& r, Rng&) { r.set(SMPH, r[TERMS].is("3") ? "1" : "X"); return true; }
bool conflict_pscag(Record& r, Rng&) { r.set(PSCAG, r[SOBS].is("01") ? "050.0" : "100.0"); return true; }
bool conflict_dates(Record& r, Rng&) {
  // A start after the end, reported on ENDCON.
  const std::uint32_t end = r.number(ENDCON);
  if (r[TERMS].is("3") || end == open_ended || end >= 20090731 || r.number(STARTCON) == open_ended) return false;
  r.set_number(STARTCON, next_day(end), 8);
  return true;
}

constexpr std::array<Mutator, 24> faults{
    bad_recid,    bad_instid,  bad_campid,  bad_staffid,  bad_contid,   bad_terms,      bad_moemp,      bad_confte,
    bad_grade,    bad_sobs,    bad_spoint,  bad_salref,   bad_startcon, bad_endcon,     bad_act1,       bad_ccentre1,
    bad_ccprop1,  bad_heijoint, bad_clinical, bad_prof,   bad_nhscongr, conflict_smph,  conflict_pscag, conflict_dates};

constexpr KitLayout layout{"contract",
                           35,
                           {5, 4, 1, 13, 20, 1, 1, 1, 5, 1, 2, 1, 2, 5, 2, 3, 7, 1,
                            2, 2, 4, 8, 8, 2, 2, 5, 2, 2, 5, 2, 2, 5, 10, 1, 1},
                           fill,
                           faults.data(),
                           faults.size()};

}  // namespace contract

// ---------------------------------------------------------------------------
// Staff person record (47013)

namespace person {

enum : std::size_t {
  RECID, INSTID, STAFFID, BIRTHDTE, GENDER, NATION, ETHNIC, NATID1, NATID2, DISABLED, DATEFHEI, PREVEMP,
  PREVHEI, HQHELD, ACCDIS1, ACCDIS2, REGBODY, ABLWELSH, DATELEFT, LEDEST, RESACT, UOA, TOTSAL, DISABLE1,
  DISABLE2
};

constexpr std::array<std::string_view, 3> genders{"1", "2", "9"};
constexpr std::array<std::string_view, 11> nations{"GB", "GB", "GB", "IE", "FR", "DE", "ES", "IT", "PL", "US", "CN"};
constexpr std::array<std::string_view, 23> ethnic_codes{"10", "11", "12", "13", "14", "15", "19", "21",
                                                         "22", "29", "31", "32", "33", "34", "39", "41",
                                                         "42", "43", "49", "80", "90", "98", "11"};
constexpr std::array<std::string_view, 9> national_ids{"B", "E", "I", "O", "S", "W", "R", "U", "X"};
constexpr std::array<std::string_view, 19> previous_employers{"01", "02", "03", "04", "05", "06", "07",
                                                               "08", "09", "10", "11", "12", "13", "14",
                                                               "15", "16", "21", "99", "XX"};
constexpr std::array<std::string_view, 10> previous_institutions{"0001", "0002", "0003", "0004", "0005",
                                                                  "0006", "0007", "0008", "0009", "0010"};
constexpr std::array<std::string_view, 11> qualifications{"01", "02", "03", "04", "05", "31",
                                                           "32", "97", "98", "99", "XX"};
constexpr std::array<std::string_view, 12> subjects{"A100", "B100", "C100", "F100", "F300", "G100",
                                                     "G400", "H100", "L100", "Q300", "V100", "X100"};
constexpr std::array<std::string_view, 7> registration_bodies{"00", "01", "02", "03", "04", "05", "XX"};
constexpr std::array<std::string_view, 5> welsh_abilities{"1", "2", "3", "9", "X"};
constexpr std::array<std::string_view, 22> destinations{"01", "02", "03", "04", "05", "06", "07", "08",
                                                         "09", "10", "11", "12", "13", "14", "15", "16",
                                                         "21", "22", "23", "31", "99", "XX"};
constexpr std::array<std::string_view, 3> staying{"XX", "16", "23"};
constexpr std::array<std::string_view, 8> disabilities{"00", "01", "02", "03", "04", "05", "06", "97"};
constexpr std::array<std::string_view, 6> second_disabilities{"01", "02", "03", "04", "05", "06"};

// A subject: from the JACS list read, where one was given.
std::string_view subject(Rng& rng, const Lists& lists) {
  if (lists.subjects.empty()) return rng.pick(subjects);
  return lists.subjects[rng.code_below(static_cast<std::uint32_t>(lists.subjects.size()))];
}

// Qualifications that carry no subject.
bool no_subject(const Value& v) {
  return v.is("31") || v.is("32") || v.is("97") || v.is("98") || v.is("99") || v.is("XX");
}

void fill(Record& r, Rng& rng, std::uint64_t, const Lists& lists) {
  r.set(RECID, "47013");
  r.set(INSTID, rng.pick(institutions));
  set_staffid(r, STAFFID, rng);

  // Born from 1 August 1918 to 31 July 1993, or the not-known dates.
  std::uint32_t birth = date_between(rng, 19180801, 19930731);
  if (rng.percent(3)) birth = open_ended;
  else if (rng.percent(2)) birth = 19010101;
  r.set_number(BIRTHDTE, birth, 8);
  r.set(GENDER, rng.pick(genders));
  r.set(NATION, rng.pick(nations));
  r.set(ETHNIC, rng.pick(ethnic_codes));
  // Outside Wales the second national identity is always X.
  r.set(NATID1, rng.pick(national_ids));
  r.set(NATID2, "X");
  r.set(DISABLED, "X");

  // Joined higher education after birth (from 16 when the birth date is
  // known), by 31 July 2009.
  std::uint32_t joined = open_ended;
  if (!rng.percent(5)) {
    std::uint32_t first = 19600101;
    if (birth != open_ended) first = birth / 10000 + 16 <= 2009 ? birth + 160000 : next_day(birth);
    if (first > 20090731) first = next_day(birth);
    joined = date_between(rng, first, 20090731);
  }
  r.set_number(DATEFHEI, joined, 8);

  // Only a previous employer in higher education names the institution.
  r.set(PREVEMP, rng.pick(previous_employers));
  if (r[PREVEMP].is("01") || r[PREVEMP].is("21")) {
    const std::uint32_t k = rng.below(10);
    r.set(PREVHEI, k < 4 ? "XXXX" : k < 5 ? "4001" : rng.pick(previous_institutions));
  } else {
    r.set(PREVHEI, "XXXX");
  }
  r.set(HQHELD, rng.pick(qualifications));
  if (no_subject(r[HQHELD]) || rng.percent(15)) r.set(ACCDIS1, "XXXX");
  else r.set(ACCDIS1, subject(rng, lists));
  if (r[ACCDIS1].is("XXXX") || !rng.percent(30)) r.set(ACCDIS2, "XXXX");
  else r.set(ACCDIS2, subject(rng, lists));
  r.set(REGBODY, rng.pick(registration_bodies));
  r.set(ABLWELSH, rng.pick(welsh_abilities));

  // Leavers left from 31 July 2007 to 31 July 2009, not before they joined;
  // the others have an open end and a destination that is no leaving one.
  if (rng.percent(30)) {
    std::uint32_t first = 20070731;
    if (joined != open_ended && joined > first) first = joined;
    r.set_number(DATELEFT, date_between(rng, first, 20090731), 8);
    r.set(LEDEST, rng.pick(destinations));
  } else {
    r.set(DATELEFT, "99991231");
    r.set(LEDEST, rng.pick(staying));
  }
  r.set(RESACT, "X");
  r.set(UOA, "XXX");
  r.set(TOTSAL, "9999999");
  r.set(DISABLE1, rng.percent(70) ? "00" : rng.pick(disabilities));
  if (r[DISABLE1].is("00") || r[DISABLE1].is("97") || rng.percent(70)) r.set(DISABLE2, "XX");
  else r.set(DISABLE2, rng.pick(second_disabilities));
}

bool bad_recid(Record& r, Rng&) { r.set(RECID, "47014"); return true; }
bool bad_instid(Record& r, Rng&) { r.set(INSTID, "0099"); return true; }
bool bad_staffid(Record& r, Rng& rng) { spoil_check_digit(r, STAFFID, rng); return true; }
bool bad_birth_date(Record& r, Rng&) {
  // Day 00 keeps the date below DATEFHEI; the not-known dates become 1900.
  if (r.number(BIRTHDTE) == open_ended) r.set(BIRTHDTE, "19000100");
  else spoil_day(r, BIRTHDTE);
  return true;
}
bool early_birth(Record& r, Rng&) { r.set(BIRTHDTE, "19180731"); return true; }
bool bad_gender(Record& r, Rng&) { r.set(GENDER, "3"); return true; }
bool bad_nation(Record& r, Rng&) { r.set(NATION, "ZZ"); return true; }
bool bad_ethnic(Record& r, Rng&) { r.set(ETHNIC, "99"); return true; }
bool bad_natid1(Record& r, Rng&) { r.set(NATID1, "Z"); return true; }
bool bad_natid2(Record& r, Rng&) { r.set(NATID2, "Z"); return true; }
bool bad_disabled(Record& r, Rng&) { r.set(DISABLED, "1"); return true; }
bool bad_joined(Record& r, Rng&) {
  if (r.number(DATEFHEI) == open_ended) r.set(DATEFHEI, "20000100");
  else spoil_day(r, DATEFHEI);
  return true;
}
bool bad_prevemp(Record& r, Rng&) { r.set(PREVEMP, "17"); return true; }
bool bad_prevhei(Record& r, Rng&) {
  if (!r[PREVEMP].is("01") && !r[PREVEMP].is("21")) return false;
  r.set(PREVHEI, "0099");
  return true;
}
bool bad_hqheld(Record& r, Rng&) { r.set(HQHELD, "06"); return true; }
bool bad_accdis1(Record& r, Rng&) { r.set(ACCDIS1, "Z999"); return true; }
bool bad_regbody(Record& r, Rng&) { r.set(REGBODY, "06"); return true; }
bool bad_ablwelsh(Record& r, Rng&) { r.set(ABLWELSH, "4"); return true; }
bool bad_ledest(Record& r, Rng&) { r.set(LEDEST, "17"); return true; }
bool bad_resact(Record& r, Rng&) { r.set(RESACT, "Y"); return true; }
bool bad_uoa(Record& r, Rng&) { r.set(UOA, "001"); return true; }
bool bad_totsal(Record& r, Rng&) { r.set(TOTSAL, "0025000"); return true; }
bool bad_disable1(Record& r, Rng&) { r.set(DISABLE1, "07"); return true; }
// Cross-field conflicts.
bool conflict_leaving(Record& r, Rng&) {
  // A leaving destination with no leaving date, or a date left before the
  // earliest one; reported on DATELEFT.
  if (r.number(DATELEFT) == open_ended) r.set(LEDEST, "05");
  else r.set(DATELEFT, "20070730");
  return true;
}
bool conflict_disable2(Record& r, Rng&) {
  r.set(DISABLE2, r[DISABLE1].is("00") || r[DISABLE1].is("97") ? "01" : "07");
  return true;
}

constexpr std::array<Mutator, 25> faults{
    bad_recid,  bad_instid,  bad_staffid, bad_birth_date, early_birth,  bad_gender,  bad_nation,
    bad_ethnic, bad_natid1,  bad_natid2,  bad_disabled,   bad_joined,   bad_prevemp, bad_prevhei,
    bad_hqheld, bad_accdis1, bad_regbody, bad_ablwelsh,   bad_ledest,   bad_resact,  bad_uoa,
    bad_totsal, bad_disable1, conflict_leaving, conflict_disable2};

constexpr KitLayout layout{"person",
                           25,
                           {5, 4, 13, 8, 1, 2, 2, 1, 1, 1, 8, 2, 4, 2, 4, 4, 2, 1, 8, 2, 1, 3, 7, 2, 2},
                           fill,
                           faults.data(),
                           faults.size()};

}  // namespace person

// ---------------------------------------------------------------------------
// Grade structure record (47015)

namespace grade {

enum : std::size_t { RECID, INSTID, INSTGRAD, GRADNAM, MINSPINE, CONSPINE, MAXSPINE, MINSAL, CONSAL, MAXSAL };

constexpr std::array<std::string_view, 8> grade_prefixes{"LEC", "SL", "PROF", "RES", "TECH", "ADM", "CLIN", "GR"};
constexpr std::array<std::string_view, 12> grade_names{
    "Lecturer",        "Senior Lecturer",     "Professor",       "Research Assistant",
    "Research Fellow", "Technician",          "Administrator",   "Clinical Consultant",
    "Librarian",       "Senior Technician",   "Hourly paid teacher", "Head of Department"};

void set_spine(Record& r, std::size_t field, std::uint32_t point) { set_point(r, field, 'F', point); }

void fill(Record& r, Rng& rng, std::uint64_t index, const Lists&) {
  r.set(RECID, "47015");
  r.set(INSTID, rng.pick(institutions));
  r.set_code(INSTGRAD, rng.pick(grade_prefixes), static_cast<std::uint32_t>(index % 100000 + 1));
  r.set(GRADNAM, rng.pick(grade_names));

  // Spine points: none, or a minimum, a maximum at or above it (or the open
  // top F99) and a contractual point between them.
  bool spine = !rng.percent(15);
  std::uint32_t low = 0, high = 0;
  if (!spine) {
    r.set(MINSPINE, "XXX");
    r.set(CONSPINE, "XXX");
    r.set(MAXSPINE, "XXX");
  } else {
    low = static_cast<std::uint32_t>(rng.between(1, 45));
    high = rng.percent(10) ? 99 : static_cast<std::uint32_t>(rng.between(static_cast<std::int32_t>(low), 51));
    set_spine(r, MINSPINE, low);
    set_spine(r, MAXSPINE, high);
    if (rng.percent(20)) r.set(CONSPINE, "XXX");
    else if (high == 99 && rng.percent(30)) set_spine(r, CONSPINE, 99);
    else set_spine(r, CONSPINE, static_cast<std::uint32_t>(rng.between(static_cast<std::int32_t>(low),
                                                                       static_cast<std::int32_t>(high == 99 ? 51 : high))));
  }

  // Salaries from 5000 to 150000 in order; all three may be left out only on
  // a spine that has no open top.
  const bool open_top = r[MAXSPINE].is("F99") || r[CONSPINE].is("F99");
  if (spine && !open_top && rng.percent(15)) {
    r.set(MINSAL, "XXXXXXX");
    r.set(CONSAL, "XXXXXXX");
    r.set(MAXSAL, "XXXXXXX");
  } else {
    const auto min = static_cast<std::uint32_t>(rng.between(5000, 90000));
    const auto max = static_cast<std::uint32_t>(rng.between(static_cast<std::int32_t>(min), 150000));
    r.set_number(MINSAL, min, 7);
    r.set_number(MAXSAL, max, 7);
    if (r[CONSPINE].is("XXX") && rng.percent(30)) r.set(CONSAL, "XXXXXXX");
    else r.set_number(CONSAL, static_cast<std::uint32_t>(rng.between(static_cast<std::int32_t>(min),
                                                                      static_cast<std::int32_t>(max))), 7);
  }
}

bool bad_recid(Record& r, Rng&) { r.set(RECID, "47014"); return true; }
bool bad_instid(Record& r, Rng&) { r.set(INSTID, "0099"); return true; }
bool bad_instgrad(Record& r, Rng& rng) {
  static constexpr std::array<std::string_view, 4> reserved{"900", "400", "510", "XXXXXXXXXX"};
  r.set(INSTGRAD, rng.pick(reserved));
  return true;
}
bool bad_gradnam(Record& r, Rng&) { r.set(GRADNAM, ""); return true; }
// Another letter before the same two digits: no spine code, same spine number.
bool bad_spine(Record& r, std::size_t field) {
  if (r[field].is("XXX")) return false;
  r[field].text[0] = 'G';
  return true;
}
bool bad_minspine(Record& r, Rng&) { return bad_spine(r, MINSPINE); }
bool bad_conspine(Record& r, Rng&) { return bad_spine(r, CONSPINE); }
bool bad_maxspine(Record& r, Rng&) { return bad_spine(r, MAXSPINE); }
// Six digits of the same value: not a 7-digit salary, same salary value.
bool short_salary(Record& r, std::size_t field) {
  Value& v = r[field];
  if (v.is("XXXXXXX") || v[0] != '0') return false;
  std::memmove(v.text.data(), v.text.data() + 1, 6);
  v.size = 6;
  return true;
}
bool bad_minsal(Record& r, Rng&) { return short_salary(r, MINSAL); }
bool bad_consal(Record& r, Rng&) { return short_salary(r, CONSAL); }
bool bad_maxsal(Record& r, Rng&) { return short_salary(r, MAXSAL); }
// Cross-field conflicts.
bool conflict_consal(Record& r, Rng&) {
  if (r[CONSAL].is("XXXXXXX") || r[MAXSAL].is("XXXXXXX")) return false;
  r.set_number(CONSAL, r.number(MAXSAL) + 1, 7);
  return true;
}
bool conflict_conspine(Record& r, Rng&) {
  const Value& max = r[MAXSPINE];
  if (r[CONSPINE].is("XXX") || r[CONSPINE].is("F99") || max.is("XXX") || max.is("F99")) return false;
  const auto point = static_cast<std::uint32_t>((max[1] - '0') * 10 + (max[2] - '0'));
  if (point >= 51) return false;
  set_spine(r, CONSPINE, point + 1);
  return true;
}

constexpr std::array<Mutator, 12> faults{bad_recid,    bad_instid,   bad_instgrad, bad_gradnam, bad_minspine,
                                         bad_conspine, bad_maxspine, bad_minsal,   bad_consal,  bad_maxsal,
                                         conflict_consal, conflict_conspine};

constexpr KitLayout layout{"grade", 10, {5, 4, 10, 60, 3, 3, 3, 7, 7, 7}, fill, faults.data(), faults.size()};

}  // namespace grade

// ---------------------------------------------------------------------------
// Output

enum class Format { csv, tab, fixed };

// How lines are written.
struct Style {
  Format format = Format::csv;
  std::uint32_t quote_percent = 0;  // share of comma-separated fields put in double quotes
  bool crlf = false;                // lines end in CR LF, as on Windows
};

class Output {
 public:
  // The quotes are drawn from a stream of their own, so that a seed's records
  // are the same with and without them.
  Output(std::FILE* file, Style style, std::uint64_t seed)
      : file_(file), style_(style), quote_rng_{seed ^ 0x2545f4914f6cdd1dULL} {
    buffer_.resize(1 << 20);
  }
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(const Record& r, const KitLayout& kit) {
    // The longest record: every slot full, each character a doubled quote.
    if (used_ + max_fields * (2 * slot_size + 3) + 2 > buffer_.size()) flush();
    char* out = buffer_.data() + used_;
    const char separator = style_.format == Format::tab ? '\t' : ',';
    for (std::uint32_t i = 0; i < kit.field_count; ++i) {
      const Value& v = r[i];
      if (style_.format == Format::fixed) {
        const std::uint32_t width = kit.widths[i];
        const std::uint32_t n = v.size < width ? v.size : width;
        std::memcpy(out, v.text.data(), n);
        std::memset(out + n, ' ', width - n);
        out += width;
      } else {
        if (i > 0) *out++ = separator;
        if (style_.format == Format::csv && quoted(v.view())) {
          out = put_quoted(out, v.view());
        } else {
          std::memcpy(out, v.text.data(), v.size);
          out += v.size;
        }
      }
    }
    used_ = static_cast<std::size_t>(end_line(out) - buffer_.data());
  }

  // A line of a reference list, written as it is.
  void write_line(std::string_view text) {
    if (used_ + text.size() + 2 > buffer_.size()) flush();
    if (text.size() + 2 > buffer_.size()) buffer_.resize(text.size() + 2);
    char* out = buffer_.data() + used_;
    std::memcpy(out, text.data(), text.size());
    used_ = static_cast<std::size_t>(end_line(out + text.size()) - buffer_.data());
  }

  void flush() {
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
  }
  bool failed() const { return failed_; }

 private:
  // As a spreadsheet writes a field: in quotes where it holds a separator, a
  // quote or a line end, and otherwise as often as asked.
  bool quoted(std::string_view text) {
    if (text.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    return style_.quote_percent != 0 && quote_rng_.percent(style_.quote_percent);
  }
  static char* put_quoted(char* out, std::string_view text) {
    *out++ = '"';
    for (char c : text) {
      if (c == '"') *out++ = '"';
      *out++ = c;
    }
    *out++ = '"';
    return out;
  }
  char* end_line(char* out) const {
    if (style_.crlf) *out++ = '\r';
    *out++ = '\n';
    return out;
  }

  std::FILE* file_;
  Style style_;
  Rng quote_rng_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// ---------------------------------------------------------------------------
// Reference lists the size of a year's: the postcode and JACS lists in the
// lines the programs read (TYPE,code,"description"), in order, each code once.

// Selection sampling: steps through `candidates` places in order and takes each
// with the chance that leaves exactly `wanted` taken when it ends.
class Selection {
 public:
  Selection(std::uint64_t wanted, std::uint64_t candidates) : wanted_(wanted), left_(candidates) {}
  bool take(Rng& rng) {
    const bool taken = left_ > 0 && rng.below(static_cast<std::uint32_t>(left_)) < wanted_;
    --left_;
    if (taken) --wanted_;
    return taken;
  }

 private:
  std::uint64_t wanted_, left_;
};

constexpr auto postcode_areas = std::to_array<std::string_view>(
    {"AB", "AL", "B",  "BA", "BB", "BD", "BH", "BL", "BN", "BR", "BS", "BT", "CA", "CB", "CF", "CH", "CM", "CO",
     "CR", "CT", "CV", "CW", "DA", "DD", "DE", "DG", "DH", "DL", "DN", "DT", "DY", "E",  "EC", "EH", "EN", "EX",
     "FK", "FY", "G",  "GL", "GU", "HA", "HD", "HG", "HP", "HR", "HS", "HU", "HX", "IG", "IP", "IV", "KA", "KT",
     "KW", "KY", "L",  "LA", "LD", "LE", "LL", "LN", "LS", "LU", "M",  "ME", "MK", "ML", "N",  "NE", "NG", "NN",
     "NP", "NR", "NW", "OL", "OX", "PA", "PE", "PH", "PL", "PO", "PR", "RG", "RH", "RM", "S",  "SA", "SE", "SG",
     "SK", "SL", "SM", "SN", "SO", "SP", "SR", "SS", "ST", "SW", "SY", "TA", "TD", "TF", "TN", "TQ", "TR", "TS",
     "TW", "UB", "W",  "WA", "WC", "WD", "WF", "WN", "WR", "WS", "WV", "YO", "ZE"});
// Central areas whose first district is cut into lettered ones (SW1A, EC2M).
constexpr auto lettered_areas = std::to_array<std::string_view>({"E", "EC", "N", "NW", "SE", "SW", "W", "WC"});
constexpr std::string_view district_letters = "ABEHJMNPRVWXY";
// The letters of an inward code's unit: C, I, K, M, O and V are never used.
constexpr std::string_view unit_letters = "ABDEFGHJLNPQRSTUWXYZ";
constexpr std::uint32_t units_per_district = 10 * 20 * 20;

constexpr auto town_starts = std::to_array<std::string_view>(
    {"Ald",  "Ash",   "Bar",  "Bel",  "Bever", "Brad", "Brom",  "Carl", "Chel", "Cold",   "Der",   "Dun",  "Elm",
     "Fair", "Gains", "Glen", "Hal",  "Hart",  "Hather", "Kel", "Kings", "Lang", "Lyn",   "Mar",   "Mel",  "Mor",
     "Nether", "Nor", "Ox",   "Pen",  "Rich",  "Rother", "Sand", "Stan", "Tam", "Thorn", "Wal",   "Wes",  "Whit",
     "Wood"});
constexpr auto town_ends = std::to_array<std::string_view>(
    {"ford", "ton",  "ley",   "bury", "field", "ham",  "wick",  "worth", "by",      "mouth", "bridge", "stead",
     "chester", "dale", "minster", "combe", "hurst", "pool", "well", "thorpe", "borough", "den",   "gate",   "holme"});
constexpr auto town_prefixes = std::to_array<std::string_view>(
    {"Upper ", "Great ", "Little ", "North ", "South ", "East ", "West ", "Market ", "Old ", "New "});
constexpr auto town_suffixes = std::to_array<std::string_view>(
    {" on Sea", " Green", " Heath", " Park", " Vale", " Cross", " St Mary", " Magna"});

std::string town_name(Rng& rng) {
  std::string name;
  if (rng.percent(15)) name += rng.pick(town_prefixes);
  name += rng.pick(town_starts);
  name += rng.pick(town_ends);
  if (rng.percent(10)) name += rng.pick(town_suffixes);
  return name;
}

struct District {
  std::string outward;      // AB10, B1, SW1A
  std::string description;  // its post town, and the place within it where it has one
};

std::vector<District> postcode_districts(Rng& rng) {
  std::vector<District> districts;
  for (std::string_view area : postcode_areas) {
    const bool central = std::find(lettered_areas.begin(), lettered_areas.end(), area) != lettered_areas.end();
    const std::int32_t count = area == "EC" ? 4 : area == "WC" ? 2 : area.size() == 1 ? rng.between(14, 99)
                                                                                        : rng.between(4, 40);
    const std::string town = town_name(rng);
    for (std::int32_t d = 1; d <= count; ++d) {
      const std::string description = rng.percent(44) ? town : town_name(rng) + ", " + town;
      std::string outward(area);
      outward += std::to_string(d);
      if (central && (d == 1 || area == "EC" || area == "WC")) {
        const std::int32_t letters = rng.between(2, 6);
        for (std::int32_t k = 0; k < letters; ++k)
          districts.push_back({outward + district_letters[static_cast<std::size_t>(k)], description});
      } else {
        districts.push_back({outward, description});
      }
    }
  }
  return districts;
}

bool write_postcodes(Output& output, std::uint64_t entries, Rng& rng) {
  const std::vector<District> districts = postcode_districts(rng);
  const std::uint64_t candidates = std::uint64_t{units_per_district} * districts.size();
  if (entries > candidates) {
    std::fprintf(stderr, "at most %llu postcodes\n", static_cast<unsigned long long>(candidates));
    return false;
  }
  Selection selection(entries, candidates);
  std::string line;
  for (const District& district : districts) {
    for (std::uint32_t unit = 0; unit < units_per_district; ++unit) {
      if (!selection.take(rng)) continue;
      line = "POSTCODE,";
      line += district.outward;
      line += ' ';
      line += static_cast<char>('0' + unit / 400);
      line += unit_letters[unit / 20 % 20];
      line += unit_letters[unit % 20];
      line += ",\"";
      line += district.description;
      line += '"';
      output.write_line(line);
    }
  }
  return true;
}

// The initial letters of JACS subjects, and for each the subject area its
// descriptions name.
constexpr std::string_view jacs_letters = "ABCDFGHIJKLMNPQRTVWX";
constexpr auto subject_areas = std::to_array<std::string_view>(
    {"medicine",     "health studies", "biology",      "veterinary science", "physical sciences",
     "mathematics",  "computing",      "engineering",  "technologies",       "planning",
     "social studies", "law",          "business studies", "media studies",  "linguistics",
     "modern languages", "history",    "philosophy",   "creative arts",      "education"});
constexpr auto subject_aspects = std::to_array<std::string_view>(
    {"applied", "theoretical", "clinical", "comparative", "historical", "environmental", "computational",
     "industrial", "regional", "experimental", "modern", "advanced"});

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string subject_description(Rng& rng, std::size_t letter, std::uint32_t number) {
  const std::string area(subject_areas[letter]);
  if (number % 100 == 0) return capitalised(area);
  switch (rng.below(3)) {
    case 0: return capitalised(std::string(rng.pick(subject_aspects)) + " " + area);
    case 1: {
      const std::string_view first = rng.pick(subject_aspects);
      std::string_view second = rng.pick(subject_aspects);
      if (second == first) second = "general";
      return capitalised(area) + ", " + std::string(first) + " and " + std::string(second);
    }
    default: return capitalised(area) + " (" + std::string(rng.pick(subject_aspects)) + ")";
  }
}

// The kits' own short list of subjects is always among the codes of a list that
// can hold it, so that even files find their subjects in a big list too.
bool write_jacs(Output& output, std::uint64_t entries, Rng& rng) {
  const std::uint64_t candidates = jacs_letters.size() * 1000;
  if (entries > candidates) {
    std::fprintf(stderr, "at most %llu JACS codes\n", static_cast<unsigned long long>(candidates));
    return false;
  }
  const bool keep_own = entries >= person::subjects.size();
  const std::uint64_t own = keep_own ? person::subjects.size() : 0;
  Selection selection(entries - own, candidates - own);
  std::string line;
  for (std::size_t letter = 0; letter < jacs_letters.size(); ++letter) {
    for (std::uint32_t number = 0; number < 1000; ++number) {
      std::array<char, 4> code{jacs_letters[letter], static_cast<char>('0' + number / 100),
                               static_cast<char>('0' + number / 10 % 10), static_cast<char>('0' + number % 10)};
      const std::string_view text(code.data(), code.size());
      const bool listed =
          keep_own && std::find(person::subjects.begin(), person::subjects.end(), text) != person::subjects.end();
      if (!listed && !selection.take(rng)) continue;
      line = "JACS,";
      line += text;
      line += ",\"";
      line += subject_description(rng, letter, number);
      line += '"';
      output.write_line(line);
    }
  }
  return true;
}

// The codes (second column) of a reference list file; the draws of a skewed
// run take them in an order shuffled from the seed, so that the commonest
// subjects are spread over the list rather than its first letters.
bool read_subjects(const char* name, std::uint64_t seed, Lists& lists) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF || !line.empty();) {
    if (c != EOF && c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    const std::size_t first = line.find(',');
    if (first != std::string::npos) {
      std::string code = line.substr(first + 1, line.find(',', first + 1) - first - 1);
      while (!code.empty() && (code.back() == '\r' || code.back() == '\n')) code.pop_back();
      if (code.size() >= 2 && code.front() == '"' && code.back() == '"') code = code.substr(1, code.size() - 2);
      if (!code.empty()) lists.subject_texts.push_back(std::move(code));
    }
    line.clear();
    if (c == EOF) break;
  }
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  if (!read) return false;
  Rng order{seed ^ 0x9fb21c651e98df25ULL};
  for (std::size_t i = lists.subject_texts.size(); i > 1; --i)
    std::swap(lists.subject_texts[i - 1], lists.subject_texts[order.below(static_cast<std::uint32_t>(i))]);
  lists.subjects.assign(lists.subject_texts.begin(), lists.subject_texts.end());
  return true;
}

// ---------------------------------------------------------------------------
// Command line

void usage(const char* program) {
  std::fprintf(stderr,
               "Usage: %s --kit contract|person|grade --format csv|tab|fixed --records N\n"
               "          [--seed S] [--faults F] [--skew] [--jacs file] [--quote P] [--crlf] [--out file]\n"
               "       %s --list postcode|jacs --entries N [--seed S] [--out file]\n"
               "  --faults F   about F faulty fields per 100 records (default 0: all valid)\n"
               "  --skew       codes drawn as in a year's returns: a few of each list in most records,\n"
               "               the rest rarely (Zipf, s = 9/8), rather than evenly\n"
               "  --jacs file  subject codes from a JACS list file (lines JACS,code,\"description\")\n"
               "  --quote P    about P per cent of comma-separated fields in double quotes\n"
               "  --crlf       lines end in CR LF\n"
               "  --list L     a reference list of N entries in place of records: postcode or jacs\n"
               "  --out file   write to the file instead of the standard output\n",
               program, program);
}

bool parse_number(const char* text, std::uint64_t* out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || text[0] == '-') return false;
  *out = value;
  return true;
}

enum class ListKind { none, postcode, jacs };

}  // namespace

int main(int argc, char** argv) {
  const KitLayout* kit = nullptr;
  Style style;
  bool have_format = false, skew = false;
  std::uint64_t records = 0, seed = 1, faults_per_100 = 0, quote_percent = 0, entries = 0;
  bool have_records = false, have_entries = false;
  const char* out_name = nullptr;
  const char* jacs_name = nullptr;
  ListKind list = ListKind::none;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--skew") {
      skew = true;
      continue;
    }
    if (arg == "--crlf") {
      style.crlf = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = value != nullptr;
    if (arg == "--kit" && ok) {
      const std::string_view v = value;
      kit = v == "contract" ? &contract::layout : v == "person" ? &person::layout : v == "grade" ? &grade::layout : nullptr;
      ok = kit != nullptr;
    } else if (arg == "--format" && ok) {
      const std::string_view v = value;
      have_format = true;
      if (v == "csv") style.format = Format::csv;
      else if (v == "tab") style.format = Format::tab;
      else if (v == "fixed") style.format = Format::fixed;
      else ok = false;
    } else if (arg == "--records" && ok) {
      ok = have_records = parse_number(value, &records);
    } else if (arg == "--seed" && ok) {
      ok = parse_number(value, &seed);
    } else if (arg == "--faults" && ok) {
      ok = parse_number(value, &faults_per_100);
    } else if (arg == "--quote" && ok) {
      ok = parse_number(value, &quote_percent) && quote_percent <= 100;
    } else if (arg == "--jacs" && ok) {
      jacs_name = value;
    } else if (arg == "--list" && ok) {
      const std::string_view v = value;
      list = v == "postcode" ? ListKind::postcode : v == "jacs" ? ListKind::jacs : ListKind::none;
      ok = list != ListKind::none;
    } else if (arg == "--entries" && ok) {
      ok = have_entries = parse_number(value, &entries);
    } else if (arg == "--out" && ok) {
      out_name = value;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: bad or incomplete argument \"%s\"\n", argv[0], argv[i]);
      usage(argv[0]);
      return 2;
    }
    ++i;
  }
  if (list != ListKind::none ? !have_entries || kit != nullptr : kit == nullptr || !have_format || !have_records) {
    usage(argv[0]);
    return 2;
  }
  if (quote_percent != 0 && style.format != Format::csv) {
    std::fprintf(stderr, "%s: --quote is for comma-separated files\n", argv[0]);
    return 2;
  }
  style.quote_percent = static_cast<std::uint32_t>(quote_percent);

  Lists lists;
  if (jacs_name != nullptr && !read_subjects(jacs_name, seed, lists)) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], jacs_name);
    return 1;
  }
  if (jacs_name != nullptr && lists.subjects.empty()) {
    std::fprintf(stderr, "%s: no codes in %s\n", argv[0], jacs_name);
    return 1;
  }

  std::FILE* file = out_name ? std::fopen(out_name, "wb") : stdout;
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], out_name);
    return 1;
  }

  // The record stream and the fault stream are apart, so that the valid
  // records of a seed are the same whatever the number of faults.
  Rng rng{seed};
  rng.skewed = skew;
  Rng fault_rng{seed ^ 0x5bd1e9955bd1e995ULL};
  std::uint64_t faults_written = 0;
  bool failed = false, listed = true;
  {
    Output output(file, style, seed);
    if (list == ListKind::postcode) {
      listed = write_postcodes(output, entries, rng);
    } else if (list == ListKind::jacs) {
      listed = write_jacs(output, entries, rng);
    } else {
      Record record;
      const std::uint64_t whole = faults_per_100 / 100;
      const auto rest = static_cast<std::uint32_t>(faults_per_100 % 100);
      for (std::uint64_t n = 0; n < records; ++n) {
        kit->fill(record, rng, n, lists);
        std::uint64_t wanted = whole + (rest != 0 && fault_rng.percent(rest) ? 1 : 0);
        if (wanted > kit->fault_count) wanted = kit->fault_count;
        // Each kind of fault at most once a record; a fault that does not fit the
        // record gives way to another.
        std::uint32_t used = 0;
        for (std::uint64_t f = 0; f < wanted; ++f) {
          for (int attempt = 0; attempt < 32; ++attempt) {
            const std::uint32_t k = fault_rng.below(static_cast<std::uint32_t>(kit->fault_count));
            if ((used & (1u << k)) == 0 && kit->faults[k](record, fault_rng)) {
              used |= 1u << k;
              ++faults_written;
              break;
            }
          }
        }
        output.write(record, *kit);
      }
    }
    output.flush();
    failed = output.failed();
  }
  if (out_name != nullptr && std::fclose(file) != 0) failed = true;
  if (!listed) return 2;
  if (failed) {
    std::fprintf(stderr, "%s: write error\n", argv[0]);
    return 1;
  }
  if (list != ListKind::none)
    std::fprintf(stderr, "%llu entries\n", static_cast<unsigned long long>(entries));
  else
    std::fprintf(stderr, "%llu records, %llu faulty fields\n", static_cast<unsigned long long>(records),
                 static_cast<unsigned long long>(faults_written));
  return 0;
}
