#!/usr/bin/env python3
"""Serves the web page on 127.0.0.1 with the types and headers it needs, until stopped.
   serve.py FOLDER PORT [--until-input-ends]
Files with a gzip twin (FILE.gz) are sent compressed to browsers that take it. PORT 0 takes a
free one; the address is printed either way. With --until-input-ends the server
also stops when its standard input ends (a test's server dies with the test)."""
import functools
import http.server
import os
import sys
import threading


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".json": "application/json",
        ".bin": "application/octet-stream",
        ".png": "image/png",
    }

    def send_head(self):
        # A file's gzip twin (made with the page) to a browser that takes it.
        path = self.translate_path(self.path)
        if self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        zipped = path + ".gz"
        accepted = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (accepted and os.path.isfile(path) and os.path.isfile(zipped)):
            return super().send_head()
        f = open(zipped, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def end_headers(self):
        # The page and its worker are checked for a new build on every visit; the bundles have
        # their content in their names.
        if "/pack/" in self.path and self.path.endswith(".bin"):
            self.send_header("Cache-Control", "public, max-age=31536000, immutable")
        else:
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(PageHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    port = server.server_address[1]  # the one the system chose for 0
    print(f"Kinderwink is served at http://127.0.0.1:{port}/ (Ctrl+C stops)", flush=True)
    if "--until-input-ends" in sys.argv[3:]:
        threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
