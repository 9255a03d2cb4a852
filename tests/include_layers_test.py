#!/usr/bin/env python3
"""Fails when an include climbs the library's layers or leaves its room.

The sources under src/ sit in layers, each allowed to include only itself,
the layers below it and the public headers (include/vevore/). The public
headers include only each other. Each platform folder stays out of the other.
The tool (tools/) is a client of the public interface: it includes the
public headers and its own headers, and nothing else of the tree (no header
of src/, tests/ or anywhere else, however spelled); system and third-party
headers (<...> that name no file of the tree) are its own business.

Usage: include_layers_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Lowest first.
LAYERS = ["base", "platform", "runtime", "xml", "profile", "formats"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# Both forms, with the delimiter: '"' or '<'.
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SUFFIXES = {".h", ".cpp", ".inc", ".c"}


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in SUFFIXES and p.is_file())


def layer_problems(root):
    src = root / "src"
    for path in sources(src):
        layer = path.relative_to(src).parts[0]
        if layer not in RANK:
            yield f"{path.relative_to(root)}: folder {layer!r} is no layer of {LAYERS}"
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            top = included.split("/")[0]
            if top == "vevore":
                continue
            if top not in RANK:
                yield f"{path.relative_to(root)}: includes {included!r}, outside src/ and include/"
            elif RANK[top] > RANK[layer]:
                yield f"{path.relative_to(root)}: includes {included!r}, a layer above {layer!r}"
            elif top == "platform":
                yield from platform_problems(path, root, included)


def platform_problems(path, root, included):
    here = path.relative_to(root / "src").parts
    parts = included.split("/")
    if len(parts) > 2 and parts[1] in ("posix", "win32"):
        if len(here) < 3 or here[0] != "platform" or here[1] != parts[1]:
            yield f"{path.relative_to(root)}: includes {included!r}, another platform's own header"


def public_problems(root):
    public = root / "include" / "vevore"
    for path in sources(public):
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if not included.startswith("vevore/"):
                yield f"{path.relative_to(root)}: public header includes {included!r}"


def tool_problems(root):
    tools = root / "tools"
    public = root / "include"
    for path in sources(tools):
        text = path.read_text(encoding="utf-8", errors="replace")
        for delimiter, included in ANY_INCLUDE.findall(text):
            closing = '"' if delimiter == '"' else ">"
            shown = f"{path.relative_to(root)}: includes {delimiter}{included}{closing}"
            if included.startswith("vevore/"):
                if not (public / included).is_file():
                    yield f"{shown}, which is no public header"
            elif delimiter == '"':
                if not (path.parent / included).is_file() or ".." in included.split("/"):
                    yield f"{shown}, which is no header of tools/"
            elif included.split("/")[0] in LAYERS + ["src", "tools", "tests", "include"] \
                    or (root / "src" / included).is_file() or (root / included).is_file():
                yield f"{shown}, a header of the tree that is not public"


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    problems = (list(layer_problems(root)) + list(public_problems(root)) +
                list(tool_problems(root)))
    for problem in problems:
        print(problem)
    for folder in ("src", "tools"):
        if not sources(root / folder):
            print("no sources found under", root / folder)
            return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
