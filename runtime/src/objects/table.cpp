// `table [name] [@size n]`: a row of ints (128 by default, all 0). A number at the left inlet
// sends the value at that index (clipped to the row); when the right inlet has given a value
// first, that value is stored there instead, without sending ("cancel" forgets it). A list
// "index value" stores; "set index values..." stores a run; "const v" fills the row, "clear"
// zeroes it; "load" makes the left inlet store the numbers it gets one after another from index
// 0 until "normal". "length" sends the size and "size n" changes it; "sum", "min" and "max" send
// those of the values; "dump" sends every value; "goto", "next" and "prev" walk the row; "inv v"
// sends the first index holding v or more. The row read as odds: "quantile n" (0..32767) and
// "fquantile f" (0..1) send the index at that point of the running sum, "bang" an index drawn
// at random with those odds. "getbits" and "setbits" read and write bit fields of one value.
// Tables with the same name share one row ("refer" joins another one). A table saved in a
// patch starts with the contents and size saved with it. The right outlet exists for the
// patch's cords; headless, nothing is drawn into the table, so it never sends.
#include "objects/control.h"
#include "objects/table_rows.h"

namespace loom::rt {
namespace {

constexpr long kDefaultSize = 128;
constexpr long kLargestTable = 1 << 24;
constexpr t_atom_long kQuantileScale = 32768;

using Row = TableRow;

struct t_table {
  t_object t_ob;
  std::shared_ptr<Row> *t_row;
  long t_pending;  // the right inlet gave a value for the next index
  t_atom_long t_value;
  long t_cursor;   // the index "next" sends
  long t_loading;  // -1, or the index "load" mode stores the next number at
  ControlRandom *t_gen;
  void *t_out;
};

Row &row(t_table *x) { return **x->t_row; }
long table_size(t_table *x) { return static_cast<long>(row(x).size()); }

bool valid_size(t_table *x, const char *message, int64_t size) {
  if (size >= 1 && size <= kLargestTable) return true;
  object_error(&x->t_ob, "%s: a size of %lld is outside 1 to %ld", message, static_cast<long long>(size),
               kLargestTable);
  return false;
}

// The row a fresh table starts with: the size saved with the patch (or @size, or 128), and
// the contents saved with it; saved contents longer than the saved size keep all their values.
std::shared_ptr<Row> initial_row(t_table *x, const CreationArgs &args) {
  double wanted = args.number("table_size", args.number("size", kDefaultSize));
  int64_t size =
      std::isnan(wanted) ? 0 : static_cast<int64_t>(std::clamp<double>(wanted, 0, kLargestTable + 1.0));
  const std::vector<t_atom> *saved = args.find("table_data");
  if (saved) size = std::max<int64_t>(size, static_cast<int64_t>(saved->size()));
  if (!valid_size(x, "@size", size)) size = std::clamp<int64_t>(size, 1, kLargestTable);
  auto made = std::make_shared<Row>(static_cast<size_t>(size), 0);
  if (saved)
    for (size_t i = 0; i < saved->size() && i < made->size(); ++i) (*made)[i] = atom_getlong(&(*saved)[i]);
  return made;
}

void *table_create(t_symbol *classname, long argc, t_atom *argv) {
  auto *x = static_cast<t_table *>(control_alloc(classname));
  if (!x) return nullptr;
  CreationArgs args(argc, argv);
  t_symbol *name =
      !args.plain().empty() && args.plain()[0].a_type == A_SYM ? args.plain()[0].a_w.w_sym : nullptr;
  auto make = [x, &args] { return initial_row(x, args); };
  bool fresh = true;
  x->t_row = new std::shared_ptr<Row>(name ? shared_by_name<Row>(name, make, &fresh) : make());
  x->t_loading = -1;
  x->t_gen = new ControlRandom;
  x->t_gen->seed_from_system();
  intin(x, 1);
  outlet_new(x, nullptr);
  x->t_out = intout(x);
  return x;
}

void table_free(t_table *x) {
  delete x->t_row;
  delete x->t_gen;
}

long table_index(t_table *x, t_atom_long i) { return std::clamp<long>(i, 0, table_size(x) - 1); }

// An index that must be in the row (for bit fields), or -1 with a message.
long exact_index(t_table *x, const char *message, const t_atom &a) {
  t_atom_long i = atom_getlong(&a);
  if (is_number(a) && i >= 0 && i < table_size(x)) return i;
  object_error(&x->t_ob, "%s: no index %s in a table of %ld", message, atoms_text(1, &a).c_str(),
               table_size(x));
  return -1;
}

void table_int(t_table *x, t_atom_long i) {
  if (x->t_loading >= 0) {
    if (x->t_loading >= table_size(x)) {
      object_error(&x->t_ob, "load: the table is full at %ld values", table_size(x));
      return;
    }
    row(x)[x->t_loading++] = i;
    return;
  }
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

void table_cancel(t_table *x) { x->t_pending = 0; }
void table_load(t_table *x) { x->t_loading = 0; }
void table_normal(t_table *x) { x->t_loading = -1; }

void table_set(t_table *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !is_number(argv[0])) return;
  t_atom_long start = atom_getlong(argv);
  for (long i = 1; i < argc; ++i) {
    int64_t at = int64_t(start) + i - 1;
    if (at >= 0 && at < table_size(x)) row(x)[at] = atom_getlong(argv + i);
  }
}

void table_list(t_table *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc == 1) table_int(x, atom_getlong(argv));
  if (argc >= 2) table_set(x, s, 2, argv);
}

void table_const(t_table *x, t_atom_long v) { std::fill(row(x).begin(), row(x).end(), v); }
void table_clear(t_table *x) { table_const(x, 0); }

// ---- the row as a whole -------------------------------------------------------------------

void table_length(t_table *x) { outlet_int(x->t_out, static_cast<t_atom_long>(table_size(x))); }

// New places hold 0; a smaller size drops the values past it.
void table_resize(t_table *x, t_atom_long size) {
  if (!valid_size(x, "size", size)) return;
  row(x).resize(static_cast<size_t>(size), 0);
  x->t_cursor = std::min(x->t_cursor, static_cast<long>(size) - 1);
}

// An int while the sum fits one, a float beyond, rather than a wrapped-around int.
void table_sum(t_table *x) {
  int64_t sum = 0;
  for (t_atom_long v : row(x)) sum += v;
  if (sum >= std::numeric_limits<t_atom_long>::min() && sum <= std::numeric_limits<t_atom_long>::max())
    outlet_int(x->t_out, static_cast<t_atom_long>(sum));
  else
    outlet_float(x->t_out, static_cast<double>(sum));
}

void table_min(t_table *x) { outlet_int(x->t_out, *std::min_element(row(x).begin(), row(x).end())); }
void table_max(t_table *x) { outlet_int(x->t_out, *std::max_element(row(x).begin(), row(x).end())); }

void table_dump(t_table *x) {
  Row values = row(x);
  for (t_atom_long v : values) outlet_int(x->t_out, v);
}

void table_goto(t_table *x, t_atom_long i) { x->t_cursor = table_index(x, i); }

void table_step(t_table *x, long delta) {
  long n = table_size(x), at = std::clamp(x->t_cursor, 0L, n - 1);
  x->t_cursor = ((at + delta) % n + n) % n;
  outlet_int(x->t_out, row(x)[at]);
}

void table_next(t_table *x) { table_step(x, 1); }
void table_prev(t_table *x) { table_step(x, -1); }

void table_inv(t_table *x, t_atom_long v) {
  const Row &r = row(x);
  auto found = std::find_if(r.begin(), r.end(), [v](t_atom_long held) { return held >= v; });
  if (found == r.end()) {
    object_error(&x->t_ob, "inv: no value of %ld or more", static_cast<long>(v));
    return;
  }
  outlet_int(x->t_out, static_cast<t_atom_long>(found - r.begin()));
}

// ---- the row as odds ---------------------------------------------------------------------
// Each index has the odds of its value against the sum; a value of 0 or less has none. (Max
// picks the first index whose running sum is at or above the point, which can pick an index
// holding 0; here an index is picked only where the running sum passes the point.)

int64_t odds_total(t_table *x) {
  int64_t sum = 0;
  for (t_atom_long v : row(x)) sum += std::max<t_atom_long>(v, 0);
  if (sum == 0) object_error(&x->t_ob, "no value above 0 to give any index odds");
  return sum;
}

// The first index whose running sum of odds passes the point; the last with odds when none
// does (only at the very top of fquantile's range).
template <typename Passes>
long index_passing(t_table *x, Passes passes) {
  int64_t running = 0;
  long last = 0;
  for (long i = 0; i < table_size(x); ++i) {
    if (row(x)[i] <= 0) continue;
    running += row(x)[i];
    last = i;
    if (passes(running)) return i;
  }
  return last;
}

void table_quantile(t_table *x, t_atom_long n) {
  int64_t total = odds_total(x);
  if (total == 0) return;
  const __int128 point = static_cast<__int128>(std::clamp<t_atom_long>(n, 0, kQuantileScale - 1)) * total;
  outlet_int(x->t_out, index_passing(x, [&](int64_t running) {
               return static_cast<__int128>(running) * kQuantileScale > point;
             }));
}

void table_fquantile(t_table *x, double f) {
  if (!std::isfinite(f)) {
    object_error(&x->t_ob, "fquantile: NaN or infinity refused");
    return;
  }
  int64_t total = odds_total(x);
  if (total == 0) return;
  const long double point = static_cast<long double>(std::clamp(f, 0.0, 1.0)) * total;
  outlet_int(x->t_out, index_passing(x, [&](int64_t running) { return running > point; }));
}

void table_bang(t_table *x) {
  int64_t total = odds_total(x);
  if (total == 0) return;
  const int64_t point = x->t_gen->below_wide(total);
  outlet_int(x->t_out, index_passing(x, [&](int64_t running) { return running > point; }));
}

// ---- bit fields --------------------------------------------------------------------------

// "index start count": `count` bits of the value at index, from bit `start` down (bit 31 the
// highest, bit 0 the lowest), as Max's table counts them. The range is checked in 64 bits, so no
// start or count can overflow the check.
bool bit_field(t_table *x, const char *message, long argc, const t_atom *argv, long &index, uint32_t &shift,
               uint32_t &mask) {
  if (argc < 3 || !is_number(argv[1]) || !is_number(argv[2])) {
    object_error(&x->t_ob, "%s needs an index, a first bit and a count of bits", message);
    return false;
  }
  index = exact_index(x, message, argv[0]);
  if (index < 0) return false;
  const int64_t start = atom_getlong(argv + 1), count = atom_getlong(argv + 2);
  if (count < 1) {
    object_error(&x->t_ob, "%s: a count of %lld bits", message, static_cast<long long>(count));
    return false;
  }
  const int64_t lowest = start - count + 1;
  if (start > 31 || lowest < 0) {
    object_error(&x->t_ob, "%s: bits %lld down to %lld are outside 31 to 0", message,
                 static_cast<long long>(start), static_cast<long long>(lowest));
    return false;
  }
  shift = static_cast<uint32_t>(lowest);
  mask = count == 32 ? 0xffffffffu : (1u << count) - 1;
  return true;
}

void table_getbits(t_table *x, t_symbol *, long argc, t_atom *argv) {
  long index;
  uint32_t shift, mask;
  if (!bit_field(x, "getbits", argc, argv, index, shift, mask)) return;
  const uint32_t bits = (static_cast<uint32_t>(row(x)[index]) >> shift) & mask;
  outlet_int(x->t_out, static_cast<t_atom_long>(bits));
}

void table_setbits(t_table *x, t_symbol *, long argc, t_atom *argv) {
  long index;
  uint32_t shift, mask;
  if (argc < 4 || !is_number(argv[3])) {
    object_error(&x->t_ob, "setbits needs an index, a first bit, a count of bits and a value");
    return;
  }
  if (!bit_field(x, "setbits", argc, argv, index, shift, mask)) return;
  const uint32_t value = static_cast<uint32_t>(atom_getlong(argv + 3)) & mask;
  const uint32_t held = static_cast<uint32_t>(row(x)[index]);
  row(x)[index] = static_cast<t_atom_long>((held & ~(mask << shift)) | (value << shift));
}

// Joins the row of the tables named `name`; one that no table holds is refused.
void table_refer(t_table *x, t_symbol *name) {
  bool fresh = false;
  std::shared_ptr<Row> other = shared_by_name<Row>(
      name, [] { return std::make_shared<Row>(1, 0); }, &fresh);
  if (fresh) {
    object_error(&x->t_ob, "refer: no table named %s", name->s_name);
    return;
  }
  *x->t_row = std::move(other);
  x->t_cursor = 0;
  if (x->t_loading > 0) x->t_loading = 0;
}

void table_setup(t_class *c) {
  class_addmethod(c, LOOM_METHOD(table_int), "int", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_in1), "in1", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_list), "list", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(table_set), "set", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(table_const), "const", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_clear), "clear", 0);
  class_addmethod(c, LOOM_METHOD(table_cancel), "cancel", 0);
  class_addmethod(c, LOOM_METHOD(table_load), "load", 0);
  class_addmethod(c, LOOM_METHOD(table_normal), "normal", 0);
  class_addmethod(c, LOOM_METHOD(table_length), "length", 0);
  class_addmethod(c, LOOM_METHOD(table_resize), "size", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_sum), "sum", 0);
  class_addmethod(c, LOOM_METHOD(table_min), "min", 0);
  class_addmethod(c, LOOM_METHOD(table_max), "max", 0);
  class_addmethod(c, LOOM_METHOD(table_dump), "dump", 0);
  class_addmethod(c, LOOM_METHOD(table_goto), "goto", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_next), "next", 0);
  class_addmethod(c, LOOM_METHOD(table_prev), "prev", 0);
  class_addmethod(c, LOOM_METHOD(table_inv), "inv", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_quantile), "quantile", A_LONG, 0);
  class_addmethod(c, LOOM_METHOD(table_fquantile), "fquantile", A_FLOAT, 0);
  class_addmethod(c, LOOM_METHOD(table_bang), "bang", 0);
  class_addmethod(c, LOOM_METHOD(table_getbits), "getbits", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(table_setbits), "setbits", A_GIMME, 0);
  class_addmethod(c, LOOM_METHOD(table_refer), "refer", A_SYM, 0);
}

}  // namespace

std::shared_ptr<const TableRow> table_row_named(t_symbol *name) { return find_shared_by_name<Row>(name); }

void register_table_class() {
  register_control_class({"table"}, LOOM_METHOD(table_create), LOOM_METHOD(table_free), sizeof(t_table),
                         table_setup,
                         {{"(int) Index: Output or Store, (list) Index Value", "(int) Value to Store"},
                          {"(int) Value", "Not Sent Headless"}});
}

}  // namespace loom::rt
