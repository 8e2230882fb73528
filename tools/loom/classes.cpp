// `loom help CLASS` and `loom classes`.
#include "classes.h"

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "patcher/box_text.h"
#include "session.h"

namespace loom::tool {
namespace {

// Turns what the runtime reports about its classes into text on a stream the caller supplies.
// print_class_help parses the argument text into atoms, has describe_class fill one description
// from the name and those atoms, then prints it section by section, with types_text for lists of
// type codes and print_ports for inlets and outlets. print_classes merges module and built-in
// names into one sorted map before it prints plain lines or a JSON array.
std::string types_text(const std::vector<short> &types) {
  std::string text;
  for (short t : types) text += (text.empty() ? "" : ", ") + rt::type_code_name(t);
  return text;
}

void print_ports(const char *title, const std::vector<rt::ClassPort> &ports, std::ostream &out) {
  out << title << ":\n";
  if (ports.empty()) out << "  none\n";
  for (size_t i = 0; i < ports.size(); ++i)
    out << "  " << i << "  " << (ports[i].signal ? "signal " : "message") << "  "
        << (ports[i].assist.empty() ? "-" : ports[i].assist) << '\n';
}

}  // namespace

int print_class_help(const std::string &name, const std::string &args, std::ostream &out) {
  std::vector<t_atom> atoms;
  std::string why;
  // Unreadable argument text returns 2, apart from the 1 for a class that cannot be described, so
  // a caller can tell the two failures apart.
  if (!rt::parse_atoms(args, atoms, &why)) {
    out << "loom help: " << why << '\n';
    return 2;
  }
  rt::ClassDescription c;
  if (!rt::describe_class(name, atoms, c)) return 1;
  out << c.name << "  (" << (c.module.empty() ? "built in" : "module " + c.module) << ")\n";
  out << "creation arguments: " << (c.creation.empty() ? "none" : types_text(c.creation)) << '\n';
  // Without an instance the ports are reported as not known, because print_ports would show an
  // empty list as "none".
  if (c.instance) {
    print_ports("inlets", c.inlets, out);
    print_ports("outlets", c.outlets, out);
  } else {
    out << "inlets and outlets: not known, as no " << c.name
        << (args.empty() ? " could be made without arguments" : " could be made with \"" + args + "\"")
        << " (loom help " << c.name << " ARGS... makes one with them)\n";
  }
  out << "messages:\n";
  if (c.messages.empty()) out << "  none\n";
  for (const rt::ClassMessage &m : c.messages)
    out << "  " << m.selector << (m.types.empty() ? "" : "  " + types_text(m.types)) << '\n';
  if (!c.attributes.empty()) {
    out << "attributes:";
    for (const std::string &a : c.attributes) out << ' ' << a;
    out << '\n';
  }
  return 0;
}

void print_classes(bool json, std::ostream &out) {
  std::map<std::string, const char *> kinds;
  for (const std::string &name : rt::module_class_names()) kinds[name] = "module";
  // A built-in class is what a box of that name makes, so it wins over a module file.
  for (const std::string &name : rt::builtin_class_names()) kinds[name] = "built in";
  if (!json) {
    for (const auto &[name, kind] : kinds) out << name << "  (" << kind << ")\n";
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  // JSON readers get "builtin" without the space of the text form. The kind is a char pointer, so
  // it is made a std::string to compare characters and not addresses.
  for (const auto &[name, kind] : kinds)
    list.push_back({{"name", name}, {"kind", std::string(kind) == "module" ? "module" : "builtin"}});
  out << list.dump(1) << '\n';
}

}  // namespace loom::tool
