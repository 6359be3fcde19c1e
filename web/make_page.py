#!/usr/bin/env python3
"""Puts the web page together: the content pack cut into bundles (the menus' files first, then
what every game shares, then one bundle per category), their index, the manifest and the service
worker with the list of what it caches."""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil

# The first bundle holds what the splash and the main menu show and play.
MENU = [
    "mainMenu/", "fonts/", "category.plist", "CREDITS.md",
    "audio/bg/bg_mainMenu.mp3", "audio/button.mp3", "audio/others/sound_button.mp3",
]


def category_of(path):
    for pattern in (r"^categories/category_(\d+)/", r"^jigsaw/category_(\d+)/",
                    r"^audio/categories/category_(\d+)/", r"^bg/bg_category_(\d+)\.png$"):
        m = re.match(pattern, path)
        if m:
            return int(m.group(1))
    return None


def bundle_name(path):
    if any(path == p or (p.endswith("/") and path.startswith(p)) for p in MENU):
        return "menu"
    n = category_of(path)
    return f"category_{n}" if n is not None else "play"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pack", required=True)
    ap.add_argument("--sources", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--version", required=True)
    a = ap.parse_args()

    files = {}
    for folder, _, names in os.walk(a.pack):
        for name in names:
            full = os.path.join(folder, name)
            files[os.path.relpath(full, a.pack).replace(os.sep, "/")] = full
    groups = {}
    for path in sorted(files):
        groups.setdefault(bundle_name(path), []).append(path)
    order = ["menu", "play"] + sorted((g for g in groups if g.startswith("category_")), key=lambda g: int(g[9:]))

    pack_dir = os.path.join(a.out, "pack")
    shutil.rmtree(pack_dir, ignore_errors=True)
    os.makedirs(pack_dir)
    bundles = []
    for name in order:
        blob = bytearray()
        entries = []
        for path in groups.get(name, []):
            data = open(files[path], "rb").read()
            entries.append([path, len(blob), len(data)])
            blob += data
        digest = hashlib.sha256(blob).hexdigest()[:12]
        url = f"pack/{name}-{digest}.bin"
        open(os.path.join(a.out, url), "wb").write(blob)
        bundles.append({"name": name, "url": url, "bytes": len(blob), "files": entries})
    index = {"root": "/resources/2x", "bundles": bundles}
    index_text = json.dumps(index, separators=(",", ":"))
    open(os.path.join(a.out, "pack", "index.json"), "w").write(index_text)

    manifest = {
        "name": "Kinderwink",
        "short_name": "Kinderwink",
        "description": "Picture games for children from two to six",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "display_override": ["fullscreen", "standalone"],
        "orientation": "landscape",
        "background_color": "#000000",
        "theme_color": "#4aa8e8",
        "icons": [{"src": f"icons/kinderwink-{s}.png", "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"}
                  for s in (192, 512)],
    }
    open(os.path.join(a.out, "manifest.webmanifest"), "w").write(json.dumps(manifest, indent=1))

    for name in ("index.html", "page.js"):
        shutil.copy(os.path.join(a.sources, name), os.path.join(a.out, name))
    # The shell the service worker keeps from the first visit; the bundles it keeps as fetched.
    shell = ["./", "index.html", "page.js", "kinderwink.js", "kinderwink.wasm", "manifest.webmanifest",
             "icons/kinderwink-192.png", "icons/kinderwink-512.png", "pack/index.json"]
    version = hashlib.sha256()
    for name in shell[1:]:
        version.update(open(os.path.join(a.out, name), "rb").read())
    sw = open(os.path.join(a.sources, "sw.js")).read()
    sw = sw.replace("@VERSION@", f"{a.version}-{version.hexdigest()[:12]}")
    sw = sw.replace("@SHELL@", json.dumps(shell))
    sw = sw.replace("@PACK@", json.dumps([b["url"] for b in bundles]))
    open(os.path.join(a.out, "sw.js"), "w").write(sw)
    compress(a.out)


def compress(folder):
    """A gzip twin beside each file it makes smaller by a twentieth or more, for the server to
    send to browsers that take it (the module, the scripts, the index; the pictures and voices
    are compressed already, most of them)."""
    for where, _, names in os.walk(folder):
        for name in names:
            full = os.path.join(where, name)
            if name.endswith(".gz"):
                continue
            data = open(full, "rb").read()
            packed = gzip.compress(data, compresslevel=9, mtime=0)
            if os.path.exists(full + ".gz"):
                os.remove(full + ".gz")
            if len(packed) <= len(data) * 0.95:
                open(full + ".gz", "wb").write(packed)


if __name__ == "__main__":
    main()
