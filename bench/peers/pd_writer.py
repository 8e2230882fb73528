"""Pure Data: graphs as Pd patch files, rendered with `pd -batch` into writesf~."""

import os

KINDS = {
    "phasor": lambda a: f"phasor~ {a[0]}",
    "cycle": lambda a: f"osc~ {a[0]}",
    "mul": lambda a: f"*~ {a[0]}",
    "sqrt": lambda a: "sqrt~",
    "mtof": lambda a: "mtof~",
    "ftom": lambda a: "ftom~",
    "log": lambda a: "log~",
    "exp": lambda a: "exp~",
    "reader": lambda a: f"tabread4~ {a[0]}",
}

TABLE_FRAMES = 44100


class Canvas:
    def __init__(self):
        self.lines = ["#N canvas 0 0 600 400 12;"]
        self.count = 0

    def obj(self, text):
        self.lines.append(f"#X obj 10 {10 + 20 * self.count} {text};")
        self.count += 1
        return self.count - 1

    def msg(self, text):
        text = text.replace(",", " \\,").replace(";", "\\;")  # as the file format escapes them
        self.lines.append(f"#X msg 10 {10 + 20 * self.count} {text};")
        self.count += 1
        return self.count - 1

    def connect(self, a, b, outlet=0, inlet=0):
        self.lines.append(f"#X connect {a} {outlet} {b} {inlet};")

    def text(self):
        return "\n".join(self.lines) + "\n"


def body(canvas, graph, out):
    """The graph's nodes on `canvas`; cords into the output go to the node `out`."""
    index = {}
    for i, (kind, args) in enumerate(graph.nodes):
        if kind == "out":
            index[i] = out
            continue
        args = tuple("\\$1" if a == "arg" else a for a in args)  # escaped, as the file format wants
        if kind == "reader":  # tabread4~ reads by frame: the 0..1 position is scaled first
            scale = canvas.obj(f"*~ {TABLE_FRAMES - 3}")
            plus = canvas.obj("+~ 1")
            canvas.connect(scale, plus)
            read = canvas.obj(KINDS[kind](args))
            canvas.connect(plus, read)
            index[i] = (scale, read)
        else:
            index[i] = canvas.obj(KINDS[kind](args))
    for a, outlet, b, inlet in graph.cords:
        src = index[a][1] if isinstance(index[a], tuple) else index[a]
        dst = index[b][0] if isinstance(index[b], tuple) else index[b]
        canvas.connect(src, dst, outlet, inlet)


def write(workload_graph, folder, name, seconds, out_file):
    from graphs import Voices

    c = Canvas()
    writer = c.obj("writesf~ 1")
    if isinstance(workload_graph, Voices):
        v = workload_graph
        voice = Canvas()
        outlet = voice.obj("outlet~")
        body(voice, v.voice, outlet)
        with open(os.path.join(folder, name + "_voice.pd"), "w") as f:
            f.write(voice.text())
        for a in v.args:
            c.connect(c.obj(f"{name}_voice {a}"), writer)
    else:
        body(c, workload_graph, writer)
    bang = c.obj("loadbang")
    if any(kind == "reader" for kind, _ in getattr(workload_graph, "nodes", [])):
        c.obj(f"table tab {TABLE_FRAMES}")
        filer = c.obj("soundfiler")
        read = c.msg("read table.wav tab")
        c.connect(read, filer)
        c.connect(bang, read)
    start = c.msg(f"open -bytes 4 {out_file}, start")
    c.connect(bang, start)
    c.connect(start, writer)
    dsp = c.msg("; pd dsp 1")
    c.connect(bang, dsp)
    later = c.obj(f"delay {seconds * 1000}")
    c.connect(bang, later)
    done = c.msg("stop")
    c.connect(later, done)
    c.connect(done, writer)
    off = c.msg("; pd dsp 0")  # the wait below then costs no signal processing
    c.connect(later, off)
    settle = c.obj("delay 1000")  # writesf~ finishes its file on a thread of its own
    c.connect(later, settle)
    quit_ = c.msg("; pd quit")
    c.connect(settle, quit_)
    path = os.path.join(folder, name + ".pd")
    with open(path, "w") as f:
        f.write(c.text())
    return path


def command(pd, patch):
    return [pd, "-batch", "-noprefs", "-nosound", "-r", "44100", "-open", patch]
