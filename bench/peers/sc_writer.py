"""SuperCollider: graphs as synth definitions (the SCgf version 2 file format) inside a
non-realtime score of OSC bundles, rendered with `scsynth -N` or `supernova -N`."""

import os
import struct

AUDIO, CONTROL, SCALAR = 2, 1, 0
UNARY = {"sqrt": 14, "exp": 15, "mtof": 17, "ftom": 18, "log": 25}
MUL, ADD = 2, 0
TABLE_FRAMES = 44100
RATE = 44100


def pstring(text):
    data = text.encode()
    return struct.pack(">B", len(data)) + data


class Def:
    """One synth definition being built: constants, one control, and UGens in order."""

    def __init__(self, name, params=()):
        self.name = name
        self.constants = []
        self.params = list(params)  # (name, initial value)
        self.ugens = []
        if self.params:
            self.ugens.append(("Control", CONTROL, [], len(self.params), 0))

    def const(self, value):
        value = float(value)
        if value not in self.constants:
            self.constants.append(value)
        return (-1, self.constants.index(value))

    def ugen(self, cls, rate, inputs, outputs=1, special=0):
        self.ugens.append((cls, rate, inputs, outputs, special))
        return (len(self.ugens) - 1, 0)

    def param(self, name):
        return (0, [p[0] for p in self.params].index(name))

    def binary(self, op, a, b):
        return self.ugen("BinaryOpUGen", AUDIO, [a, b], special=op)

    def bytes(self):
        out = pstring(self.name)
        out += struct.pack(">i", len(self.constants)) + b"".join(struct.pack(">f", c) for c in self.constants)
        out += struct.pack(">i", len(self.params)) + b"".join(struct.pack(">f", v) for _, v in self.params)
        out += struct.pack(">i", len(self.params))
        for i, (name, _) in enumerate(self.params):
            out += pstring(name) + struct.pack(">i", i)
        out += struct.pack(">i", len(self.ugens))
        for cls, rate, inputs, outputs, special in self.ugens:
            out += pstring(cls) + struct.pack(">biih", rate, len(inputs), outputs, special)
            for u, k in inputs:
                out += struct.pack(">ii", u, k)
            out += struct.pack(">b", rate) * outputs
        return out + struct.pack(">h", 0)


def build(d, graph, freq=None):
    """The graph's UGens in d, in node order (a graph's cords always run forwards)."""
    value = {}
    feeds = {}
    for a, _, b, _ in graph.cords:
        feeds.setdefault(b, []).append(a)
    for i, (kind, args) in enumerate(graph.nodes):
        ins = [value[a] for a in feeds.get(i, [])]
        if kind == "phasor":
            value[i] = d.ugen("Phasor", AUDIO, [d.const(0), d.const(args[0] / RATE), d.const(0), d.const(1),
                                                d.const(0)])
        elif kind == "cycle":
            f = d.param("freq") if args[0] == "arg" else d.const(args[0])
            value[i] = d.ugen("SinOsc", AUDIO, [f, d.const(0)])
        elif kind == "mul":
            value[i] = d.binary(MUL, ins[0], d.const(args[0]))
        elif kind in UNARY:
            value[i] = d.ugen("UnaryOpUGen", AUDIO, [ins[0]], special=UNARY[kind])
        elif kind == "reader":  # BufRd reads by frame: the 0..1 position is scaled first
            at = d.binary(ADD, d.binary(MUL, ins[0], d.const(TABLE_FRAMES - 3)), d.const(1))
            value[i] = d.ugen("BufRd", AUDIO, [d.const(0), at, d.const(1), d.const(4)])
        elif kind == "out":
            for v in ins:  # every Out adds into the bus
                d.ugen("Out", AUDIO, [d.const(0), v], outputs=0)
    return d


def osc_string(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def message(address, *args):
    tags, body = ",", b""
    for a in args:
        if isinstance(a, bytes):
            tags += "b"
            body += struct.pack(">i", len(a)) + a + b"\0" * (-len(a) % 4)
        elif isinstance(a, int):
            tags += "i"
            body += struct.pack(">i", a)
        elif isinstance(a, float):
            tags += "f"
            body += struct.pack(">f", a)
        else:
            tags += "s"
            body += osc_string(a)
    return osc_string(address) + osc_string(tags) + body


def bundle(seconds, messages):
    tag = int(seconds * (1 << 32))
    body = b"#bundle\0" + struct.pack(">Q", tag)
    for m in messages:
        body += struct.pack(">i", len(m)) + m
    return struct.pack(">i", len(body)) + body


def write(workload_graph, folder, key, seconds, parallel):
    from graphs import Voices

    start = []
    if isinstance(workload_graph, Voices):
        v = workload_graph
        d = build(Def("voice", [("freq", 440.0)]), v.voice)
        start.append(message("/d_recv", b"SCgf" + struct.pack(">ih", 2, 1) + d.bytes()))
        start.append(message("/p_new" if parallel else "/g_new", 2, 0, 0))
        for i, f in enumerate(v.args):
            start.append(message("/s_new", "voice", 1000 + i, 1, 2, "freq", float(f)))
    else:
        d = build(Def("work"), workload_graph)
        start.append(message("/d_recv", b"SCgf" + struct.pack(">ih", 2, 1) + d.bytes()))
        if any(kind == "reader" for kind, _ in workload_graph.nodes):
            start.append(message("/b_allocRead", 0, os.path.join(folder, "table.wav")))
        start.append(message("/s_new", "work", 1000, 0, 0))
    path = os.path.join(folder, f"{key}.osc")
    with open(path, "wb") as f:
        f.write(bundle(0, start) + bundle(seconds, [message("/c_set", 0, 0)]))
    return path


def command(binary, score, out, threads):
    # Real-time memory enough for 64 synths of a thousand units each (the default drops some).
    cmd = [binary, "-N", score, "_", out, str(RATE), "WAV", "float", "-o", "1", "-m", "262144"]
    if threads:
        cmd += ["-T", str(threads)]
    return cmd
