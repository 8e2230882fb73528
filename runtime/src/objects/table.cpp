// `table [name] [@size n]`: a row of ints (128 by default, all 0). A number at the left inlet
// sends the value at that index (clipped to the row); when the right inlet has given a value
// first, that value is stored there instead, without sending. A list "index value" stores;
// "set index values..." stores a run; "const v" fills the row, "clear" zeroes it. Tables with
// the same name share one row. The right outlet exists for the patch's cords; headless,
// nothing is drawn into the table, so it never sends.
#include "objects/control.h"
#include "objects/table_rows.h"

namespace loom::rt {
namespace {

constexpr long kDefaultSize = 128;
constexpr long kLargestTable = 1 << 24;

using Row = TableRow;

struct t_table {
  t_object t_ob;
  std::shared_ptr<Row> *t_row;
  long t_pending;  // the right inlet gave a value for the next index
  t_atom_long t_value;
  void *t_out;
};

Row &row(t_table *x) { return **x->t_row; }

void *table_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_table *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  long size = std::clamp<long>(loom_float_to_long(args.number("size", kDefaultSize)), 1, kLargestTable);
  t_symbol *name =
      !args.plain().empty() && args.plain()[0].a_type == A_SYM ? args.plain()[0].a_w.w_sym : nullptr;
  auto make = [size] { return std::make_shared<Row>(size, 0); };
  bool fresh = true;
  x->t_row = new std::shared_ptr<Row>(name ? shared_by_name<Row>(name, make, &fresh) : make());
  intin(x, 1);
  outlet_new(x, nullptr);
  x->t_out = intout(x);
  return x;
}

void table_free(t_table *x) { delete x->t_row; }

long table_index(t_table *x, t_atom_long i) {
  return std::clamp<long>(i, 0, static_cast<long>(row(x).size()) - 1);
}

void table_int(t_table *x, t_atom_long i) {
  if (x->t_pending) {
    row(x)[table_index(x, i)] = x->t_value;
    x->t_pending = 0;
    return;
  }
  outlet_int(x->t_out, row(x)[table_index(x, i)]);
}

void table_in1(t_table *x, t_atom_long v) {
  x->t_value = v;
  x->t_pending = 1;
}

void table_set(t_table *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0])) return;
  t_atom_long start = atom_getlong(argv);
  for (long i = 1; i < argc; ++i) {
    int64_t at = int64_t(start) + i - 1;
    if (at >= 0 && at < static_cast<int64_t>(row(x).size())) row(x)[at] = atom_getlong(argv + i);
  }
}

void table_list(t_table *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc == 1) table_int(x, atom_getlong(argv));
  if (argc >= 2) table_set(x, s, 2, argv);
}

void table_const(t_table *x, t_atom_long v) { std::fill(row(x).begin(), row(x).end(), v); }
void table_clear(t_table *x) { table_const(x, 0); }

void table_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(table_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_in1), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(table_set), "set", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(table_const), "const", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_clear), "clear", 0);
}

}  // namespace

std::shared_ptr<const TableRow> table_row_named(t_symbol *name) { return find_shared_by_name<Row>(name); }

void register_table_class() {
  register_control_class({"table"}, LOOM_METHOD(table_create), LOOM_METHOD(table_free), sizeof(t_table),
                         table_setup);
}

}  // namespace loom::rt
