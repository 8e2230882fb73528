// What a class is made of, for `loom help`: read from its registration tables, with an
// instance made briefly for the inlets, outlets and assist texts, which only objects have.
// The names of argument types live here too, for help and for dispatch's messages.
#include <algorithm>

#include "core/core.h"

namespace loom::rt {
namespace {

std::vector<ClassPort> ports(t_object *x, long count, long which, bool (*is_signal)(t_object *, long)) {
  auto assist = fn_cast<void (*)(t_object *, void *, long, long, char *)>(zgetfn(x, gensym("assist")));
  std::vector<ClassPort> out;
  for (long i = 0; i < count; ++i) {
    ClassPort port;
    port.signal = is_signal(x, i);
    if (assist) {
      char text[ASSIST_STRING_MAX] = {0};
      assist(x, nullptr, which, i, text);
      text[ASSIST_STRING_MAX - 1] = '\0';  // a class that fills it all still ends it here
      port.assist = text;
    }
    out.push_back(port);
  }
  return out;
}

}  // namespace

std::string type_code_name(short type) {
  switch (type) {
    case A_NOTHING:
      return "nothing";
    case A_LONG:
      return "int";
    case A_FLOAT:
      return "float";
    case A_SYM:
      return "symbol";
    case A_OBJ:
      return "object";
    case A_DEFLONG:
      return "int (optional)";
    case A_DEFFLOAT:
      return "float (optional)";
    case A_DEFSYM:
      return "symbol (optional)";
    case A_GIMME:
      return "any list";
    default:
      return "type " + std::to_string(type);
  }
}

bool describe_class(const std::string &name, const std::vector<t_atom> &args, ClassDescription &out) {
  t_class *c = find_class_loading(syms().box, gensym(name.c_str()));
  if (!c) return false;
  out = ClassDescription{};
  out.name = name;
  out.module = module_file(name);
  out.creation = c->creator.types;
  for (t_symbol *selector : class_message_selectors(c))
    out.messages.push_back({selector->s_name, c->methods.find(selector)->second->types});
  for (const auto &[attribute, a] : c->attrs) out.attributes.push_back(attribute->s_name);
  std::sort(out.attributes.begin(), out.attributes.end());
  auto *x = static_cast<t_object *>(object_new_typed(syms().box, c->name, static_cast<long>(args.size()),
                                                     const_cast<t_atom *>(args.data())));
  if (!x) return true;  // its creation needs arguments; what it said is in the log
  out.instance = true;
  out.inlets = ports(x, inlet_count(x), ASSIST_INLET, is_signal_inlet);
  out.outlets = ports(x, outlet_count(x), ASSIST_OUTLET, is_signal_outlet);
  object_free(x);
  return true;
}

}  // namespace loom::rt
