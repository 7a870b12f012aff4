#!/usr/bin/env python3
"""Serves the browser program on 127.0.0.1 and prints its address.

    scripts/web/serve.py [DIR] [--port N]     (DIR: build-web/web; port 0: a free one)

Compressible files go out gzip-compressed when the browser accepts it; every
answer carries the page's content-security policy.
"""
import argparse
import gzip
import http.server
import os
import sys

CSP = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
       "img-src 'self' blob: data:; connect-src 'self' https:; media-src 'self' blob:; "
       "object-src 'none'; base-uri 'none'; form-action 'none'")
TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8", ".css": "text/css"}
COMPRESS = {".wasm", ".js", ".data", ".html", ".css"}


class Handler(http.server.SimpleHTTPRequestHandler):
    cache = {}

    def log_message(self, fmt, *args):
        pass

    def end_headers(self):
        self.send_header("Content-Security-Policy", CSP)
        self.send_header("Cache-Control", "no-cache")
        # Cross-origin isolation: the page's clock then reads in microseconds, not tenths of a millisecond.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        gz = ext in COMPRESS and "gzip" in self.headers.get("Accept-Encoding", "")
        if gz:
            key = (path, os.path.getmtime(path))
            if key not in self.cache:
                self.cache[key] = gzip.compress(body, 6)
            body = self.cache[key]
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-web", "web"))
    ap.add_argument("--port", type=int, default=0)
    a = ap.parse_args()
    os.chdir(a.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), Handler)
    print("Serving the game at http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
