// The three validators and the record codes that name them.
#pragma once

#include <span>
#include <string_view>

#include "checker/check.hpp"

namespace check {

std::span<const Program> programs();

// The program whose records start with `code`: the kit's own record code or a
// variant of it (47114, 47914), told apart by the code's last two digits.
const Program* program_for_code(std::string_view code);

// The program that a file name points at ("47014data.csv", "1001_014.csv").
const Program* program_for_name(std::string_view file_name);

// The kit's field index of a field name, or -1.
int field_index(const Program& program, std::string_view name);

}  // namespace check
