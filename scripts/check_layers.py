#!/usr/bin/env python3
"""Fails on an #include that runs against the layer arrows of the code:

    crossover -> iplug, dsp      iplug -> vst3, lice      vst3 -> vst3/abi, wdl
    vst3/abi, lice, wdl, dsp -> nothing of ours

A layer may include what lies below it along the arrows (crossover may use
wdl's lock, iplug wdl's strings), never a layer above or beside it. Every
layer shares one include root, so the compiler cannot tell.

Tests and benchmarks: tests/<layer>/ may include what that layer may, and the
layer itself; tests/x11 and bench/ drive the whole plug-in (as crossover).
Host-level tests (tests/host, tests/windows, tests/juce) reach the module
through its exports only, so they include nothing of ours beyond the VST 3
binary interface (platform/vst3/abi), none of the helpers beside it;
tests/common, which they share, likewise. Tests that drive the whole plug-in
may use the host tests' fakes. Every test may include its own folder and
tests/common.

    scripts/check_layers.py [SOURCE_ROOT]
"""

import os
import re
import sys

# Each layer and the layers it may include directly, by the drawing's arrows.
ARROWS = {
    "crossover": ["iplug", "dsp"],
    "iplug": ["vst3", "lice"],
    "vst3": ["vst3abi", "wdl"],
    "vst3abi": [],
    "lice": [],
    "wdl": [],
    "dsp": [],
}
LAYER_DIRS = {"crossover": "crossover", "iplug": "platform/iplug", "vst3": "platform/vst3",
              "vst3abi": "platform/vst3/abi",
              "lice": "platform/lice", "wdl": "platform/wdl", "dsp": "platform/dsp"}

# Test folders that are no layer's own: the layer whose rights they have.
TEST_AS = {"x11": "crossover", "host": "host", "windows": "host", "juce": "host", "common": "host"}
HOST_MAY = ["vst3abi"]
# Include folders that a CMakeLists.txt adds beside the shared roots.
EXTRA_INCLUDE_DIRS = ["tests/host"]

SOURCE_EXTS = (".h", ".hpp", ".c", ".cc", ".cpp", ".in", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def below(layer):
    """The layers reachable from layer along the arrows, itself included."""
    seen, todo = set(), [layer]
    while todo:
        l = todo.pop()
        if l not in seen:
            seen.add(l)
            todo.extend(ARROWS[l])
    return seen


def layer_of(rel):
    """The layer whose folder holds rel, the innermost one (vst3/abi within vst3); None otherwise."""
    inside = [(len(d), layer) for layer, d in LAYER_DIRS.items() if rel.startswith(d + "/")]
    return max(inside)[1] if inside else None


def owner(root, path):
    """('layer', name) or ('test', folder) for a file's path relative to root; None otherwise."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    layer = layer_of(rel)
    if layer:
        return ("layer", layer)
    parts = rel.split("/")
    if parts[0] == "tests" and len(parts) > 2:
        return ("test", parts[1])
    if parts[0] == "bench":
        return ("test", "bench")  # checked as a test folder of its own
    return None


def allowed(kind, name):
    """The layers a file of this kind may include, and the test folders."""
    if kind == "layer":
        return below(name), set()
    acts = "crossover" if name == "bench" else TEST_AS.get(name, name)
    if acts == "host":
        layers = set(HOST_MAY)
        tests = {t for t, a in TEST_AS.items() if a == "host"} | set(HOST_MAY)
    else:
        layers = below(acts) if acts in ARROWS else set()
        tests = set(layers)  # the helpers of the layers' own tests
        if acts == "crossover":
            tests.add("host")  # the host's fakes include only the VST 3 layer
    return layers, tests | {name, "common"}


def resolve(root, including, spec, quoted):
    """What an include names: ('layer', name), ('test', folder) or None (a system header)."""
    first = spec.split("/")[0]
    # The plug-in's generated headers (crossover/version.h) live in the build tree.
    if first in ARROWS and not os.path.exists(os.path.join(os.path.dirname(including), spec)):
        return ("layer", layer_of(LAYER_DIRS[first] + spec[len(first):]))
    if not quoted:
        return None
    roots = [os.path.dirname(including), root, os.path.join(root, "platform"), os.path.join(root, "tests")]
    roots += [os.path.join(root, d) for d in EXTRA_INCLUDE_DIRS]
    for r in roots:
        candidate = os.path.normpath(os.path.join(r, spec))
        if os.path.exists(candidate):
            return owner(root, candidate) or ("other", os.path.relpath(candidate, root))
    return ("missing", spec)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for top in ["crossover", "platform", "tests", "bench"]:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith(SOURCE_EXTS):
                    continue
                path = os.path.join(folder, f)
                who = owner(root, path)
                if who is None:
                    continue
                layers, tests = allowed(*who)
                with open(path, encoding="utf-8", errors="replace") as src:
                    for n, line in enumerate(src, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = resolve(root, path, m.group(2), m.group(1) == '"')
                        if target is None:
                            continue
                        kind, name = target
                        if (kind == "layer" and name in layers) or (kind == "test" and name in tests):
                            continue
                        rel = os.path.relpath(path, root)
                        what = {"layer": "layer " + name, "test": "test folder " + name,
                                "missing": "a header not found", "other": name}[kind]
                        problems.append("%s:%d: includes %s (%s): against the layer arrows"
                                        % (rel, n, m.group(2), what))
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) against the layers; see scripts/check_layers.py for the arrows" % len(problems))
        return 1
    print("includes follow the layer arrows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
