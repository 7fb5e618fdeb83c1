/*
 * Sends formatted or raw text to a C stream, unless that is null.
 */
#include "framework/driver/console.hpp"

#include <cstdarg>

namespace rv {

void say(std::FILE* to, const char* format, ...) {
  if (to == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(to, format, args);
  va_end(args);
}

void say_text(std::FILE* to, std::string_view text) {
  // A view need not end in a zero byte, so its size bounds the write.
  if (to != nullptr && !text.empty()) std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace rv
