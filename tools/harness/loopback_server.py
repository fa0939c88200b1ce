#!/usr/bin/env python3
"""A small HTTP(S) server for the download tests, on 127.0.0.1 only.

It binds port 0, prints the port on its first line, appends every request it receives to
the record file, and ends by itself when its standard input closes or its lifetime runs out.
A record is "LINE\t<request line>", then "HEADER\t<name>\t<value>" for each header, then
"BODY\t<body in hex>" and "END", each on a line of its own.

Endpoints (N, M byte counts):
  /data/N          200, Content-Length N, bytes i % 251
  /chunked/N       200, chunked, no length
  /nolength/N      200, no length, the connection closes after N bytes
  /status/C        status C with a short body
  /redirect?to=P   302 to P (a path or a whole URL)
  /trickle/N       200, Content-Length N, 100 bytes every 100 ms
  /slowtext/N      the same with the text "x" repeated
  /drip/N          200, Content-Length N, 2 bytes a second
  /overlong        200, Content-Length 10, 20 bytes sent
  /negative        200, Content-Length -5
  /short/N/M       200, Content-Length N, M bytes, then the connection closes
  /silent          the request is read and never answered
  /cp932           200, a CP932 text holding a variable code
  /codes/N         200, N bytes of a text with a variable code every 8 bytes
  anything else    200 "ok" (a proxy sees absolute URLs here)
"""
import argparse
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PATTERN = bytes(i % 251 for i in range(251 * 261))  # repeats seamlessly: byte i is i % 251
CP932_TEXT = "値は\\v[1]です".encode("cp932")


def pattern(count):
    whole, rest = divmod(count, len(PATTERN))
    for _ in range(whole):
        yield PATTERN
    if rest:
        yield PATTERN[:rest]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    record_lock = threading.Lock()
    record_path = None

    def log_message(self, *args):
        pass

    def record(self, body):
        lines = ["LINE\t" + self.requestline]
        lines += ["HEADER\t%s\t%s" % (k, v) for k, v in self.headers.items()]
        lines += ["BODY\t" + body.hex(), "END"]
        with self.record_lock, open(self.record_path, "a", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def head(self, status, length=None, extra=()):
        self.send_response(status)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        self.record(body)
        path = self.path
        if path.startswith("http://") or path.startswith("https://"):
            path = "/proxied"
        parts = path.split("?")[0].strip("/").split("/")
        kind = parts[0]
        numbers = [int(p) for p in parts[1:] if p.isdigit()]
        if kind == "data":
            self.head(200, numbers[0])
            for block in pattern(numbers[0]):
                self.wfile.write(block)
        elif kind == "chunked":
            self.head(200, extra=[("Transfer-Encoding", "chunked")])
            for block in pattern(numbers[0]):
                self.wfile.write(b"%x\r\n" % len(block) + block + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif kind == "nolength":
            self.head(200, extra=[("Connection", "close")])
            for block in pattern(numbers[0]):
                self.wfile.write(block)
            self.close_connection = True
        elif kind == "status":
            text = b"status page"
            self.head(numbers[0], len(text))
            self.wfile.write(text)
        elif kind == "redirect":
            target = path.split("to=", 1)[1] if "to=" in path else "/data/10"
            self.head(302, 0, [("Location", target)])
        elif kind in ("trickle", "slowtext"):
            self.head(200, numbers[0])
            sent = 0
            while sent < numbers[0]:
                step = min(100, numbers[0] - sent)
                start = sent % 251
                text = kind == "slowtext"
                self.wfile.write(b"x" * step if text else PATTERN[start : start + step])
                self.wfile.flush()
                sent += step
                time.sleep(0.1)
        elif kind == "drip":
            self.head(200, numbers[0])
            for start in range(0, numbers[0], 2):
                self.wfile.write(PATTERN[start % 251 : start % 251 + min(2, numbers[0] - start)])
                self.wfile.flush()
                time.sleep(1)
        elif kind == "overlong":
            self.head(200, 10)
            self.wfile.write(b"0123456789ABCDEFGHIJ")
        elif kind == "negative":
            self.head(200, extra=[("Content-Length", "-5")])
            self.wfile.write(b"x")
        elif kind == "short":
            self.head(200, numbers[0])
            self.wfile.write(PATTERN[: numbers[1]])
            self.wfile.flush()
            self.close_connection = True
        elif kind == "silent":
            # Hold the connection without a word until the client gives up.
            self.close_connection = True
            try:
                while self.connection.recv(1):
                    pass
            except OSError:
                pass
        elif kind == "codes":
            text = (b"abc\\v[1]" * (numbers[0] // 8 + 1))[: numbers[0]]
            self.head(200, len(text))
            self.wfile.write(text)
        elif kind == "cp932":
            self.head(200, len(CP932_TEXT))
            self.wfile.write(CP932_TEXT)
        else:
            self.head(200, 2)
            self.wfile.write(b"ok")

    do_GET = handle_any
    do_POST = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that went away (an aborted download) is no news


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    Handler.record_path = args.record
    open(args.record, "w").close()

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)

    def end_when_stdin_closes():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except OSError:
            pass
        os._exit(0)

    threading.Thread(target=end_when_stdin_closes, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
