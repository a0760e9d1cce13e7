#!/usr/bin/env python3
"""Holds the library's sources to the layers of vislib/src/README.md.

Every quoted include in vislib/src must be written from src/ ("gif/gif_read.h",
never through ".."), be the public "vislib.h" or name another of the kit's
libraries by its prefix ("qtapp/application_object.h"); a folder may include
only the folders its row in the README's table names; and no chain of
includes comes back to where it started, a header and its source file
counting as one unit (image_window.h and image_window.cpp), since that is
where a call back into an owner hides. The table's rows are themselves a
stack: no folder may reach itself through the folders it may include.
Usage: check_layers.py SRC_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ROW = re.compile(r'^\|\s*`([a-z_]+)/`\s*\|[^|]*\|([^|]*)\|\s*$')


def allowed_layers(readme):
    """folder -> the set of folders it may include, from the README's table."""
    layers = {}
    with open(readme, encoding="utf-8") as text:
        for line in text:
            row = ROW.match(line)
            if row:
                names = {name.strip() for name in row.group(2).split(",") if name.strip()}
                layers[row.group(1)] = names
    return layers


def include_graph(src):
    """file -> the files it includes, all relative to src; and faults found."""
    graph, faults = {}, []
    folders = {name for name in os.listdir(src) if os.path.isdir(os.path.join(src, name))}
    for folder, _, names in os.walk(src):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            with open(os.path.join(src, path), encoding="utf-8") as text:
                includes = INCLUDE.findall(text.read())
            graph[path] = set()
            for include in includes:
                if include == "vislib.h":
                    continue
                if ".." in include.split("/"):
                    faults.append(f'{path}: "{include}" climbs out of its folder instead of naming one')
                    continue
                if not os.path.isfile(os.path.join(src, include)):
                    if include.split("/")[0] in folders or "/" not in include:
                        faults.append(f'{path}: "{include}" is not written from src/')
                    continue  # another of the kit's libraries, by its own prefix
                graph[path].add(include)
    return graph, faults


def layer_faults(graph, layers):
    faults = []
    for path, includes in sorted(graph.items()):
        folder = path.split("/")[0]
        if folder not in layers:
            faults.append(f"{path}: folder {folder}/ has no row in the README's table")
            continue
        for include in sorted(includes):
            target = include.split("/")[0]
            if target != folder and target not in layers[folder]:
                faults.append(f'{path}: {folder}/ may not include "{include}"')
    return faults


def unit_graph(graph):
    """unit -> the units it includes, a unit being a path without its suffix."""
    units = {}
    for path, includes in graph.items():
        unit = os.path.splitext(path)[0]
        units.setdefault(unit, set()).update(
            os.path.splitext(include)[0] for include in includes)
        units[unit].discard(unit)
    return units


def cycle_faults(graph):
    """One fault per include cycle found by a depth-first walk."""
    faults, state = [], {}  # state: 1 on the walk's path, 2 finished

    def walk(path, trail):
        state[path] = 1
        for include in sorted(graph.get(path, ())):
            if state.get(include) == 1:
                loop = trail[trail.index(include):] + [include]
                faults.append("include cycle: " + " -> ".join(loop))
            elif include not in state:
                walk(include, trail + [include])
        state[path] = 2

    for path in sorted(graph):
        if path not in state:
            walk(path, [path])
    return faults


def main():
    src = sys.argv[1]
    layers = allowed_layers(os.path.join(src, "README.md"))
    graph, faults = include_graph(src)
    # The table itself is a stack of layers: no folder may reach back to itself.
    faults += ["the README's table: " + fault for fault in cycle_faults(layers)]
    faults += layer_faults(graph, layers) + cycle_faults(unit_graph(graph))
    for fault in faults:
        print(fault)
    if not layers:
        print("no layer table in README.md")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
