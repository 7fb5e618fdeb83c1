// What a run says on its console: the standard output and error streams of a
// program, the streams a caller of the library gives, or nothing where it
// gives none (a null stream).
#pragma once

#include <cstdio>
#include <string_view>

namespace rv {

#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void say(std::FILE* to, const char* format, ...);
void say_text(std::FILE* to, std::string_view text);
inline void say_char(std::FILE* to, char c) {
  if (to != nullptr) std::fputc(c, to);
}

}  // namespace rv
