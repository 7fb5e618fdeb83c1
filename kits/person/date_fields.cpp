// Date fields in any form but eight digits, read through the general date checks.
#include "kits/person/date_fields.hpp"

namespace person::date_detail {

DateReading read_date_generally(Field field) {
  rv::Date d;
  const bool valid = rv::is_valid_date(field, &d);
  const std::int32_t date = valid ? (d.year * 100 + d.month) * 100 + d.day : no_date;
  // Not eight characters or not all digits, so not a yyyymmdd date.
  return {false, date == 99991231, date, rv::field_long(field)};
}

}  // namespace person::date_detail
