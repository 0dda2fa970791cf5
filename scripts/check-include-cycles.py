#!/usr/bin/env python3
"""Prints the circles among the modules of a folder, counted by #include.

A module is a .h and its .cpp (same name, same folder), with its NAME_internal.h
(what the module's own files share); module A depends on B
when a file of A includes a header of B inside the same folder. Each circle
(a strongly connected group of more than one module) is printed on one line.
Exits 1 when there is one, 0 when there is none.

    scripts/check-include-cycles.py platform [shell ...]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_name(stem):
    return stem[: -len("_internal")] if stem.endswith("_internal") else stem


def modules_of(folder):
    """Maps each module of `folder` (path without extension) to the modules it includes."""
    names = {}
    for name in sorted(os.listdir(folder)):
        stem, ext = os.path.splitext(name)
        if ext in (".h", ".cpp", ".c", ".hpp"):
            names.setdefault(module_name(stem), []).append(os.path.join(folder, name))
    prefix = os.path.basename(os.path.normpath(folder)) + "/"
    graph = {stem: set() for stem in names}
    for stem, files in names.items():
        for path in files:
            with open(path, encoding="utf-8", errors="replace") as source:
                for included in INCLUDE.findall(source.read()):
                    # Both "platform/x.h" (from the top) and "x.h" (beside) count.
                    if included.startswith(prefix):
                        included = included[len(prefix):]
                    other = module_name(os.path.splitext(included)[0])
                    if other in graph and other != stem and "/" not in other:
                        graph[stem].add(other)
    return graph


def circles(graph):
    """The strongly connected groups of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def main(folders):
    if not folders:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    status = 0
    for folder in folders:
        for group in circles(modules_of(folder)):
            print(f"{folder}: circle among {', '.join(group)}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
