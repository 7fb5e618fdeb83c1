// What the checker's unit tests share: a program by its code, and a contract
// record to vary.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "checker/programs.hpp"

namespace check::testing {

inline const Program& program(std::string_view code) {
  for (const Program& p : programs())
    if (p.code == code) return p;
  throw std::logic_error("no program " + std::string(code));
}

// A contract record with all 35 fields; INSTID, STAFFID and CONTID as given.
inline std::string contract_line(std::string_view instid = "0001", std::string_view staffid = "0810011234567",
                                 std::string_view contid = "C0001") {
  return "47014," + std::string(instid) + ",A," + std::string(staffid) + "," + std::string(contid) +
         ",1,1,3,100.0,1,XX,1,01,100.0,01,F10,0035000,X,XX,XX,XXXX,20050901,99991231,2A,12,100.0,XX,XX,XXXXX,XX,"
         "XX,XXXXX,AC3,0,0";
}

}  // namespace check::testing
