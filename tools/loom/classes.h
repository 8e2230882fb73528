// `loom help CLASS` and `loom classes`: what the runtime knows of its classes.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace loom::tool {

// Prints a class's module (or that it is built in), creation arguments, inlets and outlets
// with their assist texts, messages and attributes. The ports are those of an instance made
// with `args` (box text after the class name). Status 1 when there is no such class.
int print_class_help(const std::string &name, const std::string &args, std::ostream &out);

// One line per class, "NAME (built in)" or "NAME (module)"; as a JSON list of
// {"name", "kind"} objects with `json`.
void print_classes(bool json, std::ostream &out);

}  // namespace loom::tool
