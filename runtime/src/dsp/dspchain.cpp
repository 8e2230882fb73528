// Compiled signal chains: the "dspchain" class, the compiler that turns one patcher (with its
// subpatchers) into a list of perform entries, and the tick that runs them once per vector.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dsp/dsp_internal.h"

namespace loom::rt {
namespace {

struct Chain {
  std::vector<t_int> words;       // perform entries in order, then one 0 word
  float *vectors = nullptr;       // every signal vector of the chain in one 64-byte aligned block
  std::vector<t_signal> signals;  // the records handed to "dsp" methods, kept for the chain's life
  std::vector<t_signal *> signalRefs;
  std::vector<short> counts;
  std::vector<t_object *> members;  // every object whose "dsp" method was called
  std::atomic<bool> stopped{false};
};

}  // namespace
}  // namespace loom::rt

struct _dspchain {
  t_object ob;
  loom::rt::Chain *chain;
};

namespace loom::rt {
namespace {

t_class *chainClass = nullptr;
std::atomic<bool> vectorReuse{true};

// The chain whose "dsp" calls are running on this thread: dsp_add appends to it. A host's
// "dsp" may compile its hosted patchers' chains, so each compile restores the outer one.
thread_local Chain *building = nullptr;
thread_local int compileDepth = 0;

// Which chains each object took part in, so that freeing the object stops them. Never
// destroyed, so chains freed while the process ends still find it.
std::mutex membershipLock;
std::unordered_map<t_object *, std::vector<Chain *>> &membership() {
  static auto *map = new std::unordered_map<t_object *, std::vector<Chain *>>;
  return *map;
}

void join_members(Chain *chain) {
  std::lock_guard<std::mutex> hold(membershipLock);
  for (t_object *x : chain->members) membership()[x].push_back(chain);
}

void leave_members(Chain *chain) {
  std::lock_guard<std::mutex> hold(membershipLock);
  for (t_object *x : chain->members) {
    auto it = membership().find(x);
    if (it == membership().end()) continue;
    auto &chains = it->second;
    chains.erase(std::remove(chains.begin(), chains.end(), chain), chains.end());
    if (chains.empty()) membership().erase(it);
  }
}

void append_entry(t_perfroutine f, int n, const t_int *args) {
  if (!building) {
    error("dsp_add: called outside a \"dsp\" method");
    return;
  }
  if (!f || n < 0) {
    error("dsp_add: needs a perform routine and a word count of 0 or more");
    return;
  }
  building->words.push_back(reinterpret_cast<t_int>(f));
  building->words.insert(building->words.end(), args, args + n);
}

// w: dst, n, k, src 1 .. k. Several connections into one inlet arrive summed in a fresh vector.
t_int *sum_perform(t_int *w) {
  auto *dst = reinterpret_cast<float *>(w[1]);
  const long n = static_cast<long>(w[2]);
  const long k = static_cast<long>(w[3]);
  std::memcpy(dst, reinterpret_cast<const float *>(w[4]), sizeof(float) * n);
  for (long s = 1; s < k; ++s) {
    const auto *src = reinterpret_cast<const float *>(w[4 + s]);
    for (long i = 0; i < n; ++i) dst[i] += src[i];
  }
  return w + 4 + k;
}

// w: dst, n.
t_int *zero_perform(t_int *w) {
  std::memset(reinterpret_cast<float *>(w[1]), 0, sizeof(float) * static_cast<size_t>(w[2]));
  return w + 3;
}

// ---- the compiler -----------------------------------------------------------------

struct Source {
  size_t node;
  size_t outlet;  // counted among the node's signal outlets
};

struct Node {
  t_object *x;
  void (*dsp)(t_object *, t_signal **, short *);
  long inlets = 0;
  std::vector<long> outlets;                 // outlet numbers of the signal outlets, left to right
  std::vector<std::vector<Source>> sources;  // per signal inlet
  std::vector<float *> inVecs, outVecs;
  std::vector<size_t> outCounts;  // inlets each signal outlet feeds
};

using Port = std::pair<t_object *, long>;

class Compiler {
 public:
  Compiler(t_dspchain *caller, long n, double sr) : caller_(caller), n_(n), sr_(sr) {}

  bool run(t_object *patcher, Chain &chain) {
    walk(patcher);
    collect_nodes();
    for (Node &node : nodes_) {
      node.sources.resize(node.inlets);
      for (long i = 0; i < node.inlets; ++i) {
        std::set<Port> relays;
        resolve(Port{node.x, i}, node.sources[i], relays);
      }
    }
    std::vector<size_t> order;
    if (!sort(order)) return false;
    if (!place_vectors(chain, order)) return false;
    build(chain, order);
    return true;
  }

 private:
  void walk(t_object *patcher) {
    if (!patcher || !visited_.insert(patcher).second) return;
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
      t_object *x = jbox_get_object(box);
      if (!x) continue;
      objects_.push_back(x);
      long index = 0;
      for (;;) {
        long before = index;
        auto *sub = static_cast<t_object *>(object_subpatcher(x, &index, caller_));
        if (!sub || index == before) break;
        walk(sub);
      }
    }
  }

  void collect_nodes() {
    static t_symbol *const dspSel = gensym("dsp");
    for (t_object *x : objects_) {
      ObjectData *d = object_data(x);
      if (!d) continue;
      for (long o = 0, count = outlet_count(x); o < count; ++o) {
        const Outlet *out = outlet_at(x, o);
        if (!out) continue;
        for (const Connection &c : out->connections) incoming_[Port{c.to, c.inlet}].push_back(Port{x, o});
      }
      if (!is_dsp_class(x->o_class)) continue;
      method m = zgetfn(x, dspSel);
      if (!m) continue;
      Node node;
      node.x = x;
      node.dsp =
          reinterpret_cast<void (*)(t_object *, t_signal **, short *)>(reinterpret_cast<void (*)()>(m));
      node.inlets = d->signalInlets;
      for (long o = 0, count = outlet_count(x); o < count; ++o)
        if (is_signal_outlet(x, o)) node.outlets.push_back(o);
      nodeIndex_[x] = nodes_.size();
      nodes_.push_back(std::move(node));
    }
  }

  // The signal outlets feeding an inlet, looking through subpatcher pass-throughs.
  void resolve(const Port &to, std::vector<Source> &found, std::set<Port> &relays) {
    auto it = incoming_.find(to);
    if (it == incoming_.end()) return;
    for (const Port &from : it->second) {
      auto node = nodeIndex_.find(from.first);
      if (node != nodeIndex_.end()) {
        const auto &outs = nodes_[node->second].outlets;
        auto k = std::find(outs.begin(), outs.end(), from.second);
        if (k != outs.end()) found.push_back(Source{node->second, static_cast<size_t>(k - outs.begin())});
        continue;
      }
      std::vector<Connection> feeds;
      if (!signal_relay(from.first, from.second, feeds)) continue;
      if (!relays.insert(from).second) continue;  // pass-throughs that lead back to themselves
      for (const Connection &feed : feeds) resolve(Port{feed.to, feed.inlet}, found, relays);
      relays.erase(from);
    }
  }

  // Signal order: every node after the nodes feeding it; ties in box order.
  bool sort(std::vector<size_t> &order) {
    const size_t count = nodes_.size();
    std::vector<size_t> waiting(count, 0);
    std::vector<std::vector<size_t>> consumers(count);
    for (size_t i = 0; i < count; ++i)
      for (const auto &sources : nodes_[i].sources)
        for (const Source &s : sources) {
          consumers[s.node].push_back(i);
          ++waiting[i];
        }
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    for (size_t i = 0; i < count; ++i)
      if (waiting[i] == 0) ready.push(i);
    while (!ready.empty()) {
      size_t i = ready.top();
      ready.pop();
      order.push_back(i);
      for (size_t c : consumers[i])
        if (--waiting[c] == 0) ready.push(c);
    }
    if (order.size() == count) return true;
    report_loop(waiting);
    return false;
  }

  // Every node left over waits on another left-over node, so walking back along feeding nodes
  // from any of them must come round to a node already seen: that stretch is a loop.
  void report_loop(const std::vector<size_t> &waiting) {
    size_t at = 0;
    while (waiting[at] == 0) ++at;
    std::vector<size_t> path;
    std::vector<size_t> seenAt(nodes_.size(), SIZE_MAX);
    while (seenAt[at] == SIZE_MAX) {
      seenAt[at] = path.size();
      path.push_back(at);
      size_t next = at;
      for (const auto &sources : nodes_[at].sources)
        for (const Source &s : sources)
          if (waiting[s.node] != 0) next = s.node;
      at = next;
    }
    std::vector<size_t> loop(path.begin() + static_cast<long>(seenAt[at]), path.end());
    std::reverse(loop.begin(), loop.end());  // in signal direction
    std::string text;
    for (size_t i : loop) text += std::string(object_classname(nodes_[i].x)->s_name) + " -> ";
    text += object_classname(nodes_[loop.front()].x)->s_name;
    object_error(&caller_->ob, "signal loop: %s; nothing compiled", text.c_str());
  }

  // Signal vectors are reused by lifetime: in signal order each summed inlet and then each
  // output takes the lowest-numbered vector free at that point, and a vector comes free once
  // the last object reading it has run. A node's inputs are still held while its outputs are
  // taken, so no output ever shares memory with its own object's inputs. Unconnected inlets
  // read vectors of zeros kept apart from the reused ones: the k-th unconnected inlet of every
  // object reads the k-th zero vector, so one object's zero inlets stay distinct.
  bool place_vectors(Chain &chain, const std::vector<size_t> &order) {
    for (Node &node : nodes_) node.outCounts.assign(node.outlets.size(), 0);
    for (const Node &node : nodes_)
      for (const auto &sources : node.sources)
        for (const Source &s : sources) ++nodes_[s.node].outCounts[s.outlet];
    std::vector<std::vector<size_t>> readers;  // readers still to run, per node and outlet
    readers.reserve(nodes_.size());
    for (const Node &node : nodes_) readers.push_back(node.outCounts);

    // Vectors by number first; the block is sized once the peak is known.
    std::vector<std::vector<size_t>> outNumber(nodes_.size()), inNumber(nodes_.size());
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> free;
    size_t reused = 0, zeros = 0;
    auto take = [&] {
      if (free.empty()) return reused++;
      size_t v = free.top();
      free.pop();
      return v;
    };
    // Inlets that take no vector of the reused ones: they read their source's or zeros.
    constexpr size_t kReadsSource = SIZE_MAX - 1, kReadsZeros = SIZE_MAX;
    const bool reuse = vectorReuse.load(std::memory_order_relaxed);
    for (size_t i : order) {
      Node &node = nodes_[i];
      size_t unconnected = 0;
      for (const auto &sources : node.sources) {
        if (sources.size() == 1) {
          inNumber[i].push_back(kReadsSource);
        } else if (sources.empty()) {
          inNumber[i].push_back(kReadsZeros);
          zeros = std::max(zeros, ++unconnected);
        } else {
          inNumber[i].push_back(take());
        }
      }
      for (size_t k = 0; k < node.outlets.size(); ++k) outNumber[i].push_back(take());
      for (const auto &sources : node.sources)
        for (const Source &s : sources)
          if (--readers[s.node][s.outlet] == 0 && reuse) free.push(outNumber[s.node][s.outlet]);
      for (size_t v : inNumber[i])
        if (v < kReadsSource && reuse) free.push(v);
      for (size_t k = 0; k < node.outlets.size(); ++k)
        if (readers[i][k] == 0 && reuse) free.push(outNumber[i][k]);
    }

    const size_t vectorCount = reused + zeros;
    const size_t stride = ((static_cast<size_t>(n_) * sizeof(float) + 63) / 64) * 64;
    size_t bytes = 0;
    if (__builtin_mul_overflow(stride, vectorCount, &bytes)) bytes = SIZE_MAX;
    if (vectorCount != 0) {
      chain.vectors = bytes == SIZE_MAX ? nullptr : static_cast<float *>(std::aligned_alloc(64, bytes));
      if (!chain.vectors) {
        object_error(&caller_->ob, "not enough memory for %zu signal vectors of %ld samples", vectorCount,
                     n_);
        return false;
      }
      std::memset(chain.vectors, 0, bytes);
    }
    auto vector = [&](size_t number) {
      return reinterpret_cast<float *>(reinterpret_cast<char *>(chain.vectors) + number * stride);
    };
    for (size_t i : order) {
      Node &node = nodes_[i];
      for (size_t v : outNumber[i]) node.outVecs.push_back(vector(v));
    }
    for (size_t i : order) {
      Node &node = nodes_[i];
      size_t unconnected = 0;
      for (size_t in = 0; in < node.sources.size(); ++in) {
        const size_t v = inNumber[i][in];
        const auto &sources = node.sources[in];
        node.inVecs.push_back(v == kReadsZeros    ? vector(reused + unconnected++)
                              : v == kReadsSource ? nodes_[sources[0].node].outVecs[sources[0].outlet]
                                                  : vector(v));
      }
    }
    return true;
  }

  void build(Chain &chain, const std::vector<size_t> &order) {
    size_t records = 0;
    for (const Node &node : nodes_) records += node.inlets + node.outlets.size();
    chain.signals.resize(records);
    chain.signalRefs.resize(records);
    chain.counts.resize(records);
    size_t at = 0;
    for (size_t i : order) {
      Node &node = nodes_[i];
      const size_t first = at;
      auto record = [&](float *vec, size_t count) {
        chain.signals[at] = t_signal{n_, vec, static_cast<float>(sr_)};
        chain.signalRefs[at] = &chain.signals[at];
        chain.counts[at] = static_cast<short>(std::min<size_t>(count, SHRT_MAX));
        ++at;
      };
      for (long in = 0; in < node.inlets; ++in) record(node.inVecs[in], node.sources[in].size());
      for (size_t k = 0; k < node.outlets.size(); ++k) record(node.outVecs[k], node.outCounts[k]);

      Chain *outer = building;
      building = &chain;
      for (long in = 0; in < node.inlets; ++in) add_sum(node, in);
      const size_t before = chain.words.size();
      node.dsp(node.x, chain.signalRefs.data() + first, chain.counts.data() + first);
      if (chain.words.size() == before) add_silence(node);
      building = outer;
      chain.members.push_back(node.x);
    }
    chain.words.push_back(0);
  }

  // An object that adds no routine leaves its outputs unwritten; their vectors may have been
  // another object's earlier in the tick, so they are cleared where anyone reads them.
  void add_silence(const Node &node) {
    for (size_t k = 0; k < node.outlets.size(); ++k)
      if (node.outCounts[k] != 0) {
        const t_int args[] = {reinterpret_cast<t_int>(node.outVecs[k]), n_};
        append_entry(zero_perform, 2, args);
      }
  }

  void add_sum(const Node &node, long inlet) {
    const auto &sources = node.sources[inlet];
    if (sources.size() < 2) return;
    std::vector<t_int> args{reinterpret_cast<t_int>(node.inVecs[inlet]), n_,
                            static_cast<t_int>(sources.size())};
    for (const Source &s : sources) args.push_back(reinterpret_cast<t_int>(nodes_[s.node].outVecs[s.outlet]));
    append_entry(sum_perform, static_cast<int>(args.size()), args.data());
  }

  t_dspchain *caller_;
  long n_;
  double sr_;
  std::unordered_set<t_object *> visited_;
  std::vector<t_object *> objects_;             // every object of the walk, in box order
  std::map<Port, std::vector<Port>> incoming_;  // patch cords by the inlet they arrive at
  std::vector<Node> nodes_;                     // the signal objects, in box order
  std::unordered_map<t_object *, size_t> nodeIndex_;
};

void *dspchain_new() {
  auto *c = static_cast<t_dspchain *>(object_alloc(chainClass));
  if (c) c->chain = nullptr;
  return c;
}

void dspchain_free(t_dspchain *c) {
  Chain *chain = c->chain;
  if (!chain) return;
  leave_members(chain);
  std::free(chain->vectors);
  delete chain;
  c->chain = nullptr;
}

void report_fault(t_dspchain *c, t_int *w) {
  if (c->chain->stopped.exchange(true)) return;
  object_error(&c->ob, "a perform routine at chain word %ld left the chain in disorder; the chain stops",
               static_cast<long>(w - c->chain->words.data()));
}

}  // namespace

void register_dsp_classes() {
  chainClass = class_new("dspchain", LOOM_METHOD(dspchain_new), LOOM_METHOD(dspchain_free),
                         sizeof(t_dspchain), nullptr, 0);
  class_register(CLASS_NOBOX, chainClass);
}

void dsp_set_vector_reuse(bool on) { vectorReuse = on; }

void chains_forget_object(t_object *x) {
  std::lock_guard<std::mutex> hold(membershipLock);
  auto it = membership().find(x);
  if (it == membership().end()) return;
  for (Chain *chain : it->second) chain->stopped = true;
  membership().erase(it);
}

}  // namespace loom::rt

using namespace loom::rt;

void dsp_add(t_perfroutine f, int n, ...) {
  std::vector<t_int> args(n > 0 ? n : 0);
  va_list ap;
  va_start(ap, n);
  for (auto &word : args) word = va_arg(ap, t_int);
  va_end(ap);
  append_entry(f, n, args.data());
}

void dsp_addv(t_perfroutine f, int n, void **vector) {
  std::vector<t_int> args(n > 0 ? n : 0);
  for (size_t i = 0; i < args.size(); ++i) args[i] = reinterpret_cast<t_int>(vector[i]);
  append_entry(f, n, args.data());
}

t_dspchain *dspchain_compile(t_object *patcher, long vectorsize, long samplerate) {
  if (!patcher || !ispatcher(patcher)) {
    error("dspchain: can only compile a patcher");
    return nullptr;
  }
  if (vectorsize < 1 || samplerate < 1) {
    error("dspchain: vector size %ld and sample rate %ld must both be at least 1", vectorsize, samplerate);
    return nullptr;
  }
  auto *c = static_cast<t_dspchain *>(dspchain_new());
  if (!c) return nullptr;
  if (compileDepth == 0) set_audio_settings(vectorsize, static_cast<double>(samplerate));
  auto *chain = new Chain;
  ++compileDepth;
  bool ok = Compiler(c, vectorsize, static_cast<double>(samplerate)).run(patcher, *chain);
  --compileDepth;
  if (!ok) {
    std::free(chain->vectors);
    delete chain;
    object_free(c);
    return nullptr;
  }
  c->chain = chain;
  join_members(chain);
  return c;
}

// Runs the entries in order; each returns the position past its words. A routine that hands
// back a position outside the chain, or leaves a null routine behind, stops the chain.
void dspchain_tick(t_dspchain *c) {
  if (!c || !c->chain) return;
  Chain *chain = c->chain;
  if (chain->stopped.load(std::memory_order_relaxed)) return;
  t_int *w = chain->words.data();
  t_int *const end = w + chain->words.size() - 1;
  while (w < end) {
    auto f = reinterpret_cast<t_perfroutine>(*w);
    t_int *next = f ? f(w) : nullptr;
    if (next <= w || next > end) {
      report_fault(c, w);
      return;
    }
    w = next;
  }
}
