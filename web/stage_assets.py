#!/usr/bin/env python3
"""Copies assets/ for the web package, each font cut down to the characters the
game can show: every character of the JSON assets (terms, scene and catalogue
texts), those the sources write, Basic Latin and Latin-1.

usage: stage_assets.py ASSETS OUT SRC
"""
import json
import pathlib
import shutil
import subprocess
import sys


def strings(node):
    if isinstance(node, str):
        yield node
    elif isinstance(node, dict):
        for k, v in node.items():
            yield k
            yield from strings(v)
    elif isinstance(node, list):
        for v in node:
            yield from strings(v)


def main():
    assets, out, src = (pathlib.Path(a) for a in sys.argv[1:4])
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    for f in sorted(assets.rglob("*.json")):
        for s in strings(json.loads(f.read_text(encoding="utf-8"))):
            chars.update(s)
    # Texts the code builds itself (symbols, separators) are non-ASCII literals.
    for f in sorted(src.rglob("*.[ch]pp")):
        chars.update(c for c in f.read_text(encoding="utf-8") if ord(c) > 0x7F)
    chars = sorted(c for c in chars if ord(c) >= 0x20)

    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    text = out.parent / "font_chars.txt"
    text.write_text("".join(chars), encoding="utf-8")
    for f in sorted(assets.rglob("*")):
        if f.is_dir():
            continue
        target = out / f.relative_to(assets)
        target.parent.mkdir(parents=True, exist_ok=True)
        if f.suffix.lower() == ".ttf":
            subprocess.run(["pyftsubset", str(f), f"--text-file={text}", f"--output-file={target}",
                            "--layout-features=kern", "--no-hinting", "--notdef-outline"], check=True)
        else:
            shutil.copyfile(f, target)
    (out / ".staged").write_text("")


if __name__ == "__main__":
    main()
