// Signal vectors reused by lifetime, checked on random graphs against a brute-force reading of
// what every object was handed: no two vectors that are live at once share memory, no output
// shares its object's inputs, every vector is 64-byte aligned, unconnected inlets read zeros,
// and the results equal those of the layout in which nothing is shared, sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dsp/dsp_internal.h"
#include "harness.h"

using loom::test::Harness;

namespace {

constexpr long kMostPorts = 3;

// "reuse.node~ ID INLETS OUTLETS": outlet k gives a mix of its inlets that differs per outlet
// and per tick, and keeps every sample it wrote; it notes the vectors and counts it was handed
// and where in the tick it ran.
struct Node {
  t_pxobject ob;
  long id, inlets, outlets, n;
  float *in[kMostPorts];
  float *out[kMostPorts];
  short counts[2 * kMostPorts];
  long ranAt, ticks;
  bool zerosSeen;  // every unconnected inlet read zeros on every tick
  std::vector<float> *written;
};

t_class *nodeClass = nullptr;
long runCounter = 0;

void *node_new(long id, long inlets, long outlets) {
  auto *x = static_cast<Node *>(object_alloc(nodeClass));
  x->id = id;
  x->inlets = std::clamp(inlets, 0L, kMostPorts);
  x->outlets = std::clamp(outlets, 0L, kMostPorts);
  x->zerosSeen = true;
  x->written = new std::vector<float>;
  z_dsp_setup(&x->ob, x->inlets);
  for (long k = 0; k < x->outlets; ++k) outlet_new(x, "signal");
  return x;
}

void node_free(Node *x) {
  z_dsp_free(&x->ob);
  delete x->written;
}

t_int *node_perform(t_int *w) {
  auto *x = reinterpret_cast<Node *>(w[1]);
  x->ranAt = runCounter++;
  ++x->ticks;
  for (long j = 0; j < x->inlets; ++j)
    if (x->counts[j] == 0)
      for (long i = 0; i < x->n; ++i) x->zerosSeen &= x->in[j][i] == 0.0f;
  for (long k = 0; k < x->outlets; ++k)
    for (long i = 0; i < x->n; ++i) {
      float v = static_cast<float>(x->id * 7 + k * 3 + i) * 0.01f + static_cast<float>(x->ticks);
      for (long j = 0; j < x->inlets; ++j) v += x->in[j][i] * (0.5f + 0.25f * static_cast<float>(j + k));
      x->out[k][i] = v;
      x->written->push_back(v);
    }
  return w + 2;
}

void node_dsp(Node *x, t_signal **sp, short *count) {
  x->n = x->inlets + x->outlets > 0 ? sp[0]->s_n : 0;
  for (long j = 0; j < x->inlets; ++j) x->in[j] = sp[j]->s_vec;
  for (long k = 0; k < x->outlets; ++k) x->out[k] = sp[x->inlets + k]->s_vec;
  for (long i = 0; i < x->inlets + x->outlets; ++i) x->counts[i] = count[i];
  dsp_add(node_perform, 1, x);
}

void register_node_class() {
  if (nodeClass) return;
  nodeClass = class_new("reuse.node~", LOOM_METHOD(node_new), LOOM_METHOD(node_free), sizeof(Node), nullptr,
                        A_LONG, A_LONG, A_LONG, 0);
  class_addmethod(nodeClass, LOOM_METHOD(node_dsp), "dsp", A_CANT, 0);
  class_dspinit(nodeClass);
  class_register(CLASS_BOX, nodeClass);
}

struct Edge {
  long from, outlet, to, inlet;
};

struct Graph {
  std::vector<long> inlets, outlets;  // per node, nodes numbered in a hidden signal order
  std::vector<Edge> edges;
  std::vector<long> boxOrder;  // the order the boxes are made in
};

Graph random_graph(std::mt19937 &rng) {
  Graph g;
  const long count = std::uniform_int_distribution<long>(2, 40)(rng);
  std::uniform_int_distribution<long> ports(0, kMostPorts);
  for (long i = 0; i < count; ++i) {
    g.inlets.push_back(ports(rng));
    g.outlets.push_back(ports(rng));
  }
  std::uniform_int_distribution<long> fanIn(0, 3);
  for (long to = 1; to < count; ++to)
    for (long inlet = 0; inlet < g.inlets[to]; ++inlet)
      for (long s = fanIn(rng); s > 0; --s) {
        const long from = std::uniform_int_distribution<long>(0, to - 1)(rng);
        if (g.outlets[from] == 0) continue;
        const long outlet = std::uniform_int_distribution<long>(0, g.outlets[from] - 1)(rng);
        bool twice = false;  // one cord per outlet and inlet pair, as a patcher allows
        for (const Edge &e : g.edges) twice |= e.from == from && e.outlet == outlet && e.to == to && e.inlet == inlet;
        if (!twice) g.edges.push_back({from, outlet, to, inlet});
      }
  for (long i = 0; i < count; ++i) g.boxOrder.push_back(i);
  std::shuffle(g.boxOrder.begin(), g.boxOrder.end(), rng);
  return g;
}

// Renders the graph for a few ticks and returns every node's record; `reuse` picks the layout.
struct Rendered {
  std::vector<Node> nodes;  // copies of the records after the last tick
  std::vector<std::vector<float>> written;
};

Rendered render(const Graph &g, long vectorSize, bool reuse) {
  loom::rt::dsp_set_vector_reuse(reuse);
  Harness h;
  std::vector<Node *> made(g.inlets.size());
  for (long i : g.boxOrder)
    made[i] = reinterpret_cast<Node *>(h.make("reuse.node~ " + std::to_string(i) + " " +
                                              std::to_string(g.inlets[i]) + " " + std::to_string(g.outlets[i])));
  for (const Edge &e : g.edges) h.connect(&made[e.from]->ob.z_ob, e.outlet, &made[e.to]->ob.z_ob, e.inlet);
  h.dsp(vectorSize);
  h.tick(3);
  loom::rt::dsp_set_vector_reuse(true);
  Rendered run;
  for (Node *x : made) {
    run.nodes.push_back(*x);
    run.written.push_back(*x->written);
  }
  return run;
}

// The stretch of the tick in which a vector must keep its contents, in run positions.
struct Live {
  const float *vec;
  long from, to;
  std::string what;
};

void check_layout(const Graph &g, const Rendered &run) {
  std::vector<Live> live;
  for (size_t i = 0; i < run.nodes.size(); ++i) {
    const Node &x = run.nodes[i];
    ASSERT_EQ(x.ticks, 3);
    EXPECT_TRUE(x.zerosSeen) << "node " << i << ": an unconnected inlet read something other than zeros";
    std::set<const float *> zeroInlets;
    for (long j = 0; j < x.inlets; ++j) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(x.in[j]) % 64, 0u);
      if (x.counts[j] == 0) {
        EXPECT_TRUE(zeroInlets.insert(x.in[j]).second) << "node " << i << ": zero inlets share";
      }
      if (x.counts[j] > 1) live.push_back({x.in[j], x.ranAt, x.ranAt, "sum into " + std::to_string(i)});
      for (long k = 0; k < x.outlets; ++k) EXPECT_NE(x.in[j], x.out[k]) << "node " << i << " reads its output";
    }
    for (long k = 0; k < x.outlets; ++k) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(x.out[k]) % 64, 0u);
      long last = x.ranAt;
      for (const Edge &e : g.edges)
        if (e.from == static_cast<long>(i) && e.outlet == k) {
          EXPECT_LT(x.ranAt, run.nodes[e.to].ranAt) << "signal order";
          last = std::max(last, run.nodes[e.to].ranAt);
        }
      live.push_back({x.out[k], x.ranAt, last, "outlet " + std::to_string(k) + " of " + std::to_string(i)});
    }
  }
  for (const Node &x : run.nodes)
    for (long j = 0; j < x.inlets; ++j) {
      if (x.counts[j] != 0) continue;
      for (const Live &l : live) EXPECT_NE(l.vec, x.in[j]) << "a zero vector is written: " << l.what;
    }
  for (size_t a = 0; a < live.size(); ++a)
    for (size_t b = a + 1; b < live.size(); ++b) {
      if (live[a].from > live[b].to || live[b].from > live[a].to) continue;
      EXPECT_NE(live[a].vec, live[b].vec) << live[a].what << " and " << live[b].what << " are live together";
    }
}

TEST(VectorReuse, RandomGraphsKeepEveryPromiseAndTheUnsharedResults) {
  register_node_class();
  std::mt19937 rng(20);
  const long sizes[] = {1, 3, 16, 67};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Graph g = random_graph(rng);
    const long n = sizes[round % 4];
    const Rendered shared = render(g, n, true);
    const Rendered alone = render(g, n, false);
    check_layout(g, shared);
    for (size_t i = 0; i < g.inlets.size(); ++i) {
      const std::vector<float> &a = shared.written[i], &b = alone.written[i];
      ASSERT_EQ(a.size(), b.size());
      EXPECT_TRUE(a.empty() || std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0)
          << "node " << i << " differs from the unshared layout";
    }
    if (HasFailure()) break;
  }
}

TEST(VectorReuse, AThousandInARowWorkInAFewVectors) {
  register_node_class();
  Harness h;
  std::vector<Node *> row;
  for (int i = 0; i < 1000; ++i) {
    row.push_back(reinterpret_cast<Node *>(h.make("reuse.node~ " + std::to_string(i) + " 2 1")));
    if (i > 0) h.connect(&row[i - 1]->ob.z_ob, 0, &row[i]->ob.z_ob, 0);
  }
  h.dsp(64);
  std::set<const float *> vectors;
  for (Node *x : row) {
    vectors.insert(x->out[0]);
    vectors.insert(x->in[0]);
    vectors.insert(x->in[1]);
  }
  EXPECT_LE(vectors.size(), 4u);  // two outputs in turn, the zeros for the free inlet (and the first's)
}

}  // namespace
