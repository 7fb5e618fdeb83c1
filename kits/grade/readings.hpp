// What the grade rules read from a record's spine and salary fields. A field
// is compared with the others of its record whatever their own handlers
// report, so every field is read, valid or not.
#pragma once

#include <cstdint>

#include "framework/validation/tables.hpp"
#include "kits/grade/grade.hpp"

namespace grade {

// A spine field (MINSPINE, CONSPINE, MAXSPINE).
struct SpinePoint {
  enum class Form : std::uint8_t {
    other,      // any other text
    none,       // XXX: the grade has no point on the spine there
    on_spine,   // a point of the framework salary spine, F01 to F51
    off_spine,  // F99, a point off the spine
  };
  Form form = Form::other;
  // The point's number, read from the field's second and third characters as
  // field_part_long reads them: F05 is 5, F99 is 99, XXX is 0, G10 is 10.
  std::uint32_t number = 0;

  bool none() const { return form == Form::none; }
  bool on_spine() const { return form == Form::on_spine; }
  bool off_spine() const { return form == Form::off_spine; }
};

// A salary field (MINSAL, CONSAL, MAXSAL).
struct Salary {
  enum class Form : std::uint8_t {
    other,   // any other text
    none,    // XXXXXXX: the grade has no salary there
    pounds,  // whole pounds written with all seven digits
  };
  Form form = Form::other;
  double value = 0;  // the field's decimal value, as field_double reads it

  bool none() const { return form == Form::none; }
  bool valid() const { return form == Form::pounds; }
};

SpinePoint read_spine_point(rv::Run& run, Field f);
Salary read_salary(rv::Run& run, Field f);

// The three spine points and three salaries of a grade.
struct GradeReading {
  SpinePoint min_spine, con_spine, max_spine;
  Salary min_salary, con_salary, max_salary;
};

// Reads the current line's grade into `g`, every member.
void read_grade(rv::Run& run, GradeReading& g);

// The current line's reading. Most handlers compare several of these fields,
// so they are read once the line is split and kept for every handler.
inline void read_record_facts(rv::Run& run) { read_grade(run, rv::kept_facts<GradeReading>(run)); }
inline const GradeReading& grade_reading(rv::Run& run) { return rv::kept_facts<GradeReading>(run); }

}  // namespace grade
