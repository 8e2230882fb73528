// Assist texts, the words an editor shows for an inlet or outlet, shared by the signal and the
// control objects.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "loom/loom.h"

namespace loom::rt {

// The text of port `index` of a box with `ports` ports from a list of texts, left to right.
// A text holding "{n}" covers every port the box makes from its arguments, numbered from 1
// there: the texts before it are the first ports, the texts after it the last ones (Max's
// rightmost "no match" outlet), the ports between all take it. Without one, the last text
// repeats. Nothing for an empty list or a negative index.
void assist_text(const char *const *texts, size_t count, long index, long ports, char *text);

// "assist" from two lists of texts, as assist_text reads them, for a class whose texts do not
// need its port count (no text after a "{n}" one).
inline void assist_from(long which, long index, char *text, std::initializer_list<const char *> inlets,
                        std::initializer_list<const char *> outlets) {
  const auto &list = which == ASSIST_OUTLET ? outlets : inlets;
  assist_text(list.begin(), list.size(), index, index + 1, text);
}

}  // namespace loom::rt
