"""Loom: graphs as Max JSON patchers, rendered with `loom render`."""

import json
import os

# ln(x) / k with k = ln 10 / 20 makes qdec2lin~ an exact inverse: qln~'s base is e^k.
LOG_BASE = 1.1220184543019633

KINDS = {
    "phasor": lambda a: f"phasor~ {a[0]}",
    "cycle": lambda a: f"cycle~ {a[0]}",
    "mul": lambda a: f"qmul~ {a[0]}",
    "sqrt": lambda a: "qroot~",
    "mtof": lambda a: "qnote2hz~",
    "ftom": lambda a: "qhz2note~",
    "log": lambda a: f"qln~ {LOG_BASE}",
    "exp": lambda a: "qdec2lin~",
    "reader": lambda a: f"stashlookup~ {a[0]} 0 44100",
    "out": lambda a: "dac~ 1",
}


def box(i, text):
    return {"box": {"id": f"obj-{i}", "maxclass": "newobj", "text": text,
                    "patching_rect": [10, 10 + 30 * i, 100, 22]}}


def message(i, text):
    return {"box": {"id": f"obj-{i}", "maxclass": "message", "text": text,
                    "patching_rect": [10, 10 + 30 * i, 100, 22]}}


def line(a, outlet, b, inlet):
    return {"patchline": {"source": [f"obj-{a}", outlet], "destination": [f"obj-{b}", inlet]}}


def patcher(graph, outlet_text="dac~ 1", arg=None):
    boxes, lines = [], []
    for i, (kind, args) in enumerate(graph.nodes):
        args = tuple("#1" if a == "arg" else a for a in args)
        boxes.append(box(i, outlet_text if kind == "out" else KINDS[kind](args)))
    for a, outlet, b, inlet in graph.cords:
        lines.append(line(a, outlet, b, inlet))
    # Readers want a loaded table and four-point interpolation.
    extra = len(boxes)
    readers = [i for i, (kind, _) in enumerate(graph.nodes) if kind == "reader"]
    if readers:
        boxes.append(box(extra, "loadbang"))
        boxes.append(message(extra + 1, "interp lagrange"))
        lines.append(line(extra, 0, extra + 1, 0))
        for r in readers:
            lines.append(line(extra + 1, 0, r, 0))
        boxes.append(box(extra + 2, "buffer~ tab"))
        boxes.append(message(extra + 3, "read table.wav"))
        lines.append(line(extra, 0, extra + 3, 0))
        lines.append(line(extra + 3, 0, extra + 2, 0))
    return {"patcher": {"fileversion": 1, "boxes": boxes, "lines": lines}}


def write(workload_graph, folder, name):
    """Writes the patch (and a voice patch for hosted voices); returns the file to render."""
    from graphs import Voices

    path = os.path.join(folder, name + ".maxpat")
    if isinstance(workload_graph, Voices):
        v = workload_graph
        with open(os.path.join(folder, name + "_voice.maxpat"), "w") as f:
            json.dump(patcher(v.voice, outlet_text="pool.out~ 1"), f)
        loads = ", ".join(f"loadpatch {i + 1} {name}_voice {a}" for i, a in enumerate(v.args))
        top = {"patcher": {"fileversion": 1, "boxes": [
            box(0, "loadbang"), message(1, loads),
            box(2, f"patchpool~ declareio 0 1 1 0 {v.threads}"), box(3, "dac~ 1")],
            "lines": [line(0, 0, 1, 0), line(1, 0, 2, 0), line(2, 0, 3, 0)]}}
        with open(path, "w") as f:
            json.dump(top, f)
    else:
        with open(path, "w") as f:
            json.dump(patcher(workload_graph), f)
    return path


def command(loom, patch, seconds, out):
    return [loom, "render", patch, "--seconds", str(seconds), "-o", out]
