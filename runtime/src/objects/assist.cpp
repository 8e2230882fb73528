/*
 * Picks the assist text for one port and writes it out with each "{n}" replaced by that port's
 * number.
 */
#include "objects/assist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace loom::rt {

void assist_text(const char *const *texts, size_t count, long index, long ports, char *text) {
  if (count == 0 || index < 0) return;
  const long n = static_cast<long>(count);
  long each = 0;
  while (each < n && !std::strstr(texts[each], "{n}")) ++each;
  long number = index + 1;
  std::string s;
  if (each == n) {
    s = texts[std::min(index, n - 1)];
  } else {
    const long after = n - each - 1;
    // With three texts, the middle one numbered, and four ports, this is 3: ports 1 and 2 are
    // numbered 1 and 2, port 3 takes the last text.
    const long lastFrom = std::max(each, ports - after);  // the first port of the texts after
    if (index < each) {
      s = texts[index];
    } else if (index >= lastFrom && index - lastFrom < after) {
      s = texts[each + 1 + index - lastFrom];
    } else {
      s = texts[each];
      number = index - each + 1;
    }
  }
  const std::string digits = std::to_string(number);
  for (size_t at = s.find("{n}"); at != std::string::npos; at = s.find("{n}", at + digits.size()))
    s.replace(at, 3, digits);
  // Cuts a longer text, so the caller's buffer must hold ASSIST_STRING_MAX bytes.
  std::snprintf(text, ASSIST_STRING_MAX, "%s", s.c_str());
}

}  // namespace loom::rt
