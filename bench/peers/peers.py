#!/usr/bin/env python3
"""Renders the same workloads in Loom and, where installed, in Pure Data and SuperCollider
(scsynth, supernova), alternating the tools round by round, and prints each workload's
nanoseconds per operation-sample and Loom's ratio to the best peer.

Times are the CPU seconds (user + system) of each render process, so that other work on a
shared machine disturbs them less than wall time; each figure is the smallest of the rounds.
A workload's time is that of its graph less that of its base graph (start-up and drivers).
Every work render's RMS is checked, so that no tool wins by rendering silence.

  peers.py --loom build/bin/loom [--seconds 20] [--rounds 3] [--threads 1,2,4,8] [--only TEXT]
"""

import argparse
import array
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import graphs  # noqa: E402
import loom_writer  # noqa: E402
import pd_writer  # noqa: E402
import sc_writer  # noqa: E402

RATE = 44100


def read_wav(path):
    """The first channel of a 16-bit or 32-bit float WAV file, as floats."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    at, fmt, channels, bits = 12, None, 1, 16
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        chunk = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt, channels = struct.unpack("<HH", chunk[:4])
            bits = struct.unpack("<H", chunk[14:16])[0]
            if fmt == 0xFFFE:  # extensible: the real format's code leads the sub-format
                fmt = struct.unpack("<H", chunk[24:26])[0]
        elif tag == b"data":
            samples = array.array("f" if fmt == 3 and bits == 32 else "h")
            samples.frombytes(chunk[:len(chunk) - len(chunk) % samples.itemsize])
            scale = 1.0 if samples.typecode == "f" else 1.0 / 32768
            return [s * scale for s in samples[::channels]]
        at += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data")


def rms(samples):
    total = 0.0
    for s in samples:
        if not math.isfinite(s):
            return float("nan")
        total += s * s
    return math.sqrt(total / len(samples)) if samples else 0.0


def write_table(path):
    """One second of a mixed tone as a 32-bit float WAV, the readers' table."""
    frames = [0.5 * math.sin(2 * math.pi * 3 * i / RATE) + 0.3 * math.sin(2 * math.pi * 17 * i / RATE)
              for i in range(RATE)]
    body = array.array("f", frames).tobytes()
    head = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, 1, RATE,
                       RATE * 4, 4, 32, b"data", len(body))
    with open(path, "wb") as f:
        f.write(head + body)


def run(cmd, cwd):
    """CPU seconds of the process and its children, and wall seconds."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({proc.returncode}): {err[-400:]}")
    return usage.ru_utime + usage.ru_stime, wall


class Tool:
    def __init__(self, name, folder):
        self.name = name
        self.folder = folder

    def render(self, key, graph, seconds, check):
        out = os.path.join(self.folder, f"{key}.{self.name}.wav")
        cmd = self.prepare(key, graph, seconds, out)
        if cmd is None:
            return None
        cpu, wall = run(cmd, self.folder)
        level = rms(read_wav(out)) if check else 0.0
        os.remove(out)
        return cpu, wall, level


class Loom(Tool):
    def __init__(self, folder, binary):
        super().__init__("loom", folder)
        self.binary = binary

    def prepare(self, key, graph, seconds, out):
        patch = loom_writer.write(graph, self.folder, key.replace("-", "_"))
        return loom_writer.command(self.binary, patch, seconds, out)


class Pd(Tool):
    def __init__(self, folder, binary):
        super().__init__("pd", folder)
        self.binary = binary

    def prepare(self, key, graph, seconds, out):
        if isinstance(graph, graphs.Voices) and graph.threads > 1:
            return None  # Pd renders on one thread
        patch = pd_writer.write(graph, self.folder, key.replace("-", "_"), seconds, os.path.basename(out))
        return pd_writer.command(self.binary, patch)


class Sc(Tool):
    def __init__(self, folder, binary, name):
        super().__init__(name, folder)
        self.binary = binary

    def prepare(self, key, graph, seconds, out):
        threads = graph.threads if isinstance(graph, graphs.Voices) else 1
        if threads > 1 and self.name != "supernova":
            return None  # scsynth renders on one thread
        score = sc_writer.write(graph, self.folder, key, seconds, parallel=self.name == "supernova")
        return sc_writer.command(self.binary, score, out, threads if self.name == "supernova" else None)


def tools(folder, loom):
    found = [Loom(folder, loom)]
    if shutil.which("pd"):
        found.append(Pd(folder, shutil.which("pd")))
    for name in ("scsynth", "supernova"):
        if shutil.which(name):
            found.append(Sc(folder, shutil.which(name), name))
    return found


def measure(all_tools, loads, seconds, rounds):
    """best[(workload, tool)] = (work cpu, base cpu, work wall, base wall), smallest over rounds."""
    best = {}
    for r in range(rounds):
        for w_index, w in enumerate(loads):
            order = all_tools if r % 2 == 0 else list(reversed(all_tools))
            for tool in order:
                key = f"w{w_index}"
                work = tool.render(key, w.work, seconds, check=True)
                if work is None:
                    continue
                base = tool.render(key + "-base", w.base, seconds, check=False)
                if not work[2] >= w.rms_min:
                    print(f"  {tool.name}: {w.name}: RMS {work[2]:.3g} is too low; not counted", file=sys.stderr)
                    continue
                was = best.get((w.name, tool.name))
                now = (work[0], base[0], work[1], base[1])
                best[(w.name, tool.name)] = now if was is None else tuple(min(a, b) for a, b in zip(was, now))
                print(f"  round {r + 1}: {tool.name:9s} {w.name}: {work[0]:.2f} s cpu, base {base[0]:.2f} s, "
                      f"RMS {work[2]:.3f}", file=sys.stderr)
    return best


def table(loads, names, best, seconds, wall=False):
    samples = seconds * RATE
    head = "| workload | " + " | ".join(names) + " | Loom / best peer |"
    lines = [head, "|" + "---|" * (len(names) + 2)]
    for w in loads:
        cells, peers = [], []
        for name in names:
            b = best.get((w.name, name))
            if b is None:
                cells.append("–")
                continue
            value = (b[2] - b[3]) if wall else (b[0] - b[1]) * 1e9 / (w.ops * samples)
            cells.append(f"{value:.2f}" if wall else f"{value:.3f}")
            if name != "loom" and value > 0:  # start-up noise larger than the work says nothing
                peers.append(value)
        loom = best.get((w.name, "loom"))
        ratio = "–"
        if loom and peers:
            mine = (loom[2] - loom[3]) if wall else (loom[0] - loom[1]) * 1e9 / (w.ops * samples)
            ratio = f"{mine / min(peers):.2f}"
        lines.append(f"| {w.name} | " + " | ".join(cells) + f" | {ratio} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--loom", required=True)
    ap.add_argument("--seconds", type=int, default=20)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--threads", default="1,2,4,8")
    ap.add_argument("--only", default="", help="run only the workloads whose name holds this text")
    opts = ap.parse_args()
    folder = tempfile.mkdtemp(prefix="loom-peers-")
    try:
        write_table(os.path.join(folder, "table.wav"))
        all_tools = tools(folder, os.path.abspath(opts.loom))
        names = [t.name for t in all_tools]
        print("tools: " + ", ".join(names) + f"; {opts.seconds} s renders at {RATE} Hz, vector 64, "
              f"{opts.rounds} rounds, CPU time, smallest of the rounds")
        loads = [w for w in graphs.workloads() if opts.only in w.name]
        threads = [int(t) for t in opts.threads.split(",") if t]
        thread_loads = [w for w in graphs.thread_workloads(threads) if opts.only in w.name]
        best = measure(all_tools, loads + thread_loads, opts.seconds, opts.rounds)
        if loads:
            print("\nns per operation-sample (CPU time, base graph subtracted)\n")
            print(table(loads, names, best, opts.seconds))
        if thread_loads:
            print("\nwall seconds of the 64 × 1000 voices (base subtracted), and CPU seconds\n")
            print(table(thread_loads, names, best, opts.seconds, wall=True))
            print()
            for w in thread_loads:
                cpu = ", ".join(f"{n} {best[(w.name, n)][0]:.2f}" for n in names if (w.name, n) in best)
                print(f"- {w.name}: CPU s {cpu}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
