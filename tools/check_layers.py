#!/usr/bin/env python3
"""Checks the include layering of the sources.

Each top-level folder is one layer, and a file includes only headers of its
own layer and of the layers before it:

  platform <- foundation <- records <- kernel <- files <- handlers
           <- objects <- script <- transmit <- shell

Headers of our own are included as "layer/file.h" from the source root. Qt
headers (<Q...>, <Qt...>) and the Qt backends (platform/qt/) are for shell/
and platform/qt/ only; platform/qt/ itself includes Qt and platform/ only.
tests/, bench/, fuzz/ and tools/ may include anything.

Prints every offending file and include and exits with 1 when there is one.
"""
import os
import re
import sys

LAYERS = ["platform", "foundation", "records", "kernel", "files", "handlers",
          "objects", "script", "transmit", "shell"]
RANK = {name: i for i, name in enumerate(LAYERS)}
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Qt?[A-Z]\w*(/|$)|^Qt\w*/")
QT_FOLDER = "platform/qt/"
# What automoc generates next to a Qt file.
MOC_NAME = re.compile(r"^(moc_[\w.]+\.cpp|[\w.]+\.moc)$")


def check_include(path, bracket, name):
    """The fault of one include of the file at path (from the root), or None."""
    layer = path.split("/", 1)[0]
    in_qt = path.startswith(QT_FOLDER)
    if bracket == "<":
        if QT_HEADER.match(name) and not (in_qt or layer == "shell"):
            return "Qt header outside shell/ and platform/qt/"
        return None
    if MOC_NAME.match(name) and (in_qt or layer == "shell"):
        return None
    target = name.split("/", 1)[0]
    if "/" not in name or target not in RANK or ".." in name.split("/"):
        return 'not a "layer/file.h" header of the source root'
    if name.startswith(QT_FOLDER):
        if not (in_qt or layer == "shell"):
            return "Qt backend outside shell/ and platform/qt/"
        return None
    if in_qt:
        if target != "platform":
            return "platform/qt/ includes Qt and platform/ only"
        return None
    if RANK[target] > RANK[layer]:
        return "header of the later layer %s/ in %s/" % (target, layer)
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    faults = 0
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            for file in sorted(files):
                if not file.endswith(SOURCE_ENDINGS):
                    continue
                full = os.path.join(folder, file)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        fault = check_include(path, match.group(1), match.group(2))
                        if fault:
                            faults += 1
                            print("%s:%d: #include %s%s%s: %s" % (
                                path, number, match.group(1), match.group(2),
                                ">" if match.group(1) == "<" else '"', fault))
    if faults:
        print("layer check: %d include(s) break the layering" % faults)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
