"""The workloads as tool-neutral signal graphs.

A graph is a list of nodes (kind, arguments) and cords (from node, outlet, to node, inlet),
every cord running from an earlier node to a later one;
every tool's writer turns it into its own patch or score. Kinds:

  phasor F       sawtooth 0..1 at F Hz          cycle F       cosine at F Hz
  mul K          times the number K             sqrt, mtof, ftom, log, exp
  reader TABLE   four-point interpolated read of the table at a 0..1 position
  out            the render's one output channel (several cords into it are summed)

A voice workload is a graph for one voice plus the voices' arguments; each tool hosts the
copies in its own way (Loom patchpool~, Pd abstractions, SuperCollider synths)."""

from dataclasses import dataclass, field

# Just above 1 in 32-bit float, so that no tool may pass a multiply by 1 over as doing nothing.
GAIN = 1.0000001


@dataclass
class Graph:
    nodes: list = field(default_factory=list)  # (kind, args tuple)
    cords: list = field(default_factory=list)  # (from, outlet, to, inlet)

    def add(self, kind, *args):
        self.nodes.append((kind, args))
        return len(self.nodes) - 1

    def cord(self, a, b, inlet=0):
        self.cords.append((a, 0, b, inlet))


@dataclass
class Workload:
    name: str        # the table's row
    ops: int         # operations per sample that the ns figure is divided by
    work: object     # Graph, or Voices
    base: object     # what is subtracted: start-up and the driver graph
    rms_min: float = 1e-3


@dataclass
class Voices:
    voice: Graph     # one copy; numbers 'arg' in its nodes' args are replaced per voice
    args: list       # one frequency per copy
    threads: int = 1


def row(kinds, length, source=("phasor", 100.0)):
    """A source, `length` copies of the kinds in turn, then the output."""
    g = Graph()
    at = g.add(*source)
    for i in range(length):
        for kind in kinds:
            k = g.add(*kind)
            g.cord(at, k)
            at = k
    g.cord(at, g.add("out"))
    return g


def readers(count, with_readers, with_drivers):
    g = Graph()
    ends = []
    for i in range(count):
        at = g.add("phasor", 1.0 + 0.37 * i) if with_drivers else None
        if with_readers:
            r = g.add("reader", "tab")
            if at is not None:
                g.cord(at, r)
            at = r
        if at is not None:
            ends.append(at)
    out = g.add("out")
    for at in ends:
        g.cord(at, out)
    return g


def voice(multiplies):
    return row([("mul", GAIN)], multiplies, source=("cycle", "arg"))


def voices(count, multiplies, threads=1):
    return Voices(voice(multiplies), [110.0 + 3.1 * i for i in range(count)], threads)


def empty():
    g = Graph()
    g.add("out")
    return g


def workloads():
    return [
        Workload("chain of 1000 multiplies", 1000, row([("mul", GAIN)], 1000), row([], 0)),
        Workload("200 square roots", 200, row([("sqrt",)], 200), row([], 0)),
        Workload("100 mtof→ftom pairs", 100, row([("mtof",), ("ftom",)], 100, ("phasor", 100.0)), row([], 0)),
        Workload("100 log→exp pairs", 100, row([("log",), ("exp",)], 100), row([], 0)),
        Workload("64 four-point readers, reader alone", 64, readers(64, True, True), readers(64, False, True)),
        Workload("the same, with their 64 phasor~ drivers", 64, readers(64, True, True), empty()),
        Workload("64 hosted voices × (cycle~ + 100 multiplies), 1 thread", 64 * 101, voices(64, 100), empty()),
        Workload("64 hosted voices × (cycle~ + 1000 multiplies), 1 thread", 64 * 1001, voices(64, 1000),
                 empty()),
    ]


def thread_workloads(counts):
    return [Workload(f"64 × 1000 voices, {t} threads", 64 * 1001, voices(64, 1000, t), empty()) for t in counts]
