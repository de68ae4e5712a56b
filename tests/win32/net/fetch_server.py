#!/usr/bin/env python3
"""A local https server for the fetcher's tests: good answers and bad ones.

usage: fetch_server.py FOLDER

FOLDER holds what run_with_server.sh made: ca.pem (the test authority), server.pem and
server.key (127.0.0.1 and localhost, signed by it), stranger.pem and stranger.key (the same
names, signed by an authority nobody trusts), and files/ (the bodies served under /files/).
The server listens on four free ports of 127.0.0.1: the first with the trusted certificate, the
second with the stranger's, the third with the trusted certificate but only TLS 1.0 and 1.1, the
fourth (of 127.1.0.2) a plain http proxy that tunnels (CONNECT) to the others; it writes
"PORT STRANGER_PORT LEGACY_PORT PROXY_PORT" to FOLDER/ports once all listen.
It serves until it is ended (SIGTERM).

Paths:
  /files/NAME           the file FOLDER/files/NAME, with its length
  /featured/...         the file FOLDER/files/featured.json, for any date (a picture of the
                        day's feed)
  /redirect/relative    301 to /files/picture.jpg (relative Location)
  /redirect/chain       302 to /redirect/relative
  /redirect/http        302 to http://127.0.0.1:PORT/files/picture.jpg
  /redirect/loop        302 to itself
  /big/length           BIG_SIZE bytes with their Content-Length
  /big/chunked          BIG_SIZE bytes, chunked, no length
  /big/close            BIG_SIZE bytes, no length, ended by closing the connection
                        (each of the three: N bytes instead with the query ?bytes=N)
  /slow                 a long body, one byte every 50 ms
  /cut                  announces 100000 bytes, sends 1000, then cuts the connection
  /status/N             status N with a short page
  /agent                the User-Agent the request came with
  /connections          how many connections the trusted port has accepted, this one included
  /tunnels              how many tunnels the proxy has opened

Every answer closes its connection, so that each request takes a connection of its own.
"""
import http.server
import os
import select
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import warnings

BIG_SIZE = 300 * 1024
SLOW_LENGTH = 2000
SLOW_PAUSE = 0.05
CUT_ANNOUNCED = 100000
CUT_SENT = 1000


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, folder, certificate, key, legacy=False):
        super().__init__(("127.0.0.1", 0), Handler)
        self.folder = folder
        self.connections = 0
        self.lock = threading.Lock()
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if legacy:
            # TLS 1.0 and 1.1 only, which OpenSSL offers only at its lowest security level (and
            # Python calls deprecated, which is the point).
            warnings.simplefilter("ignore", DeprecationWarning)
            context.set_ciphers("DEFAULT:@SECLEVEL=0")
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        else:
            context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(os.path.join(folder, certificate), os.path.join(folder, key))
        # The handshake happens in the request's thread, so that a client that never completes
        # it holds nobody else up.
        self.socket = context.wrap_socket(self.socket, server_side=True,
                                          do_handshake_on_connect=False)

    def get_request(self):
        connection = super().get_request()
        with self.lock:
            self.connections += 1
        return connection

    def handle_error(self, request, client_address):
        # Refused handshakes and cut connections are what the tests make on purpose.
        pass


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        sys.stderr.write("fetch_server: %s %s\n" % (self.connection.version(), format % args))

    def send_response(self, code, message=None):
        # One connection per request, so that the count of connections tells what was asked
        # (WinHTTP would otherwise keep a connection for the next request).
        super().send_response(code, message)
        self.send_header("Connection", "close")

    def send_body(self, body, status=200, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, status, location):
        self.send_response(status)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        # A request may name the whole address (as through a proxy's tunnel): servers take both.
        address = urllib.parse.urlsplit(self.path)
        path = address.path
        big = int(urllib.parse.parse_qs(address.query).get("bytes", [BIG_SIZE])[0])
        if path.startswith("/files/") or path.startswith("/featured/"):
            name = ("featured.json" if path.startswith("/featured/")
                    else os.path.basename(path[len("/files/"):]))
            try:
                with open(os.path.join(self.server.folder, "files", name), "rb") as f:
                    body = f.read()
            except OSError:
                self.send_body(b"not found", 404, "text/plain")
                return
            # The page that poses as a picture says it is one.
            kind = "image/jpeg" if name.endswith(".jpg") else (
                "image/png" if name.endswith(".png") else "application/octet-stream")
            self.send_body(body, 200, kind)
        elif path == "/redirect/relative":
            self.redirect(301, "/files/picture.jpg")
        elif path == "/redirect/chain":
            self.redirect(302, "https://127.0.0.1:%d/redirect/relative" % self.server.port)
        elif path == "/redirect/http":
            self.redirect(302, "http://127.0.0.1:%d/files/picture.jpg" % self.server.port)
        elif path == "/redirect/loop":
            self.redirect(302, "/redirect/loop")
        elif path == "/big/length":
            self.send_body(b"x" * big)
        elif path == "/big/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = b"x" * 4096
            for _ in range(big // len(piece)):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/big/close":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"x" * big)
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(SLOW_LENGTH))
            self.end_headers()
            try:
                for _ in range(SLOW_LENGTH):
                    self.wfile.write(b"s")
                    self.wfile.flush()
                    time.sleep(SLOW_PAUSE)
            except OSError:
                pass
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", str(CUT_ANNOUNCED))
            self.end_headers()
            self.wfile.write(b"c" * CUT_SENT)
            self.wfile.flush()
            # No close_notify: the connection simply ends, as when a line drops.
            self.connection.shutdown(socket.SHUT_RDWR)
        elif path.startswith("/status/"):
            self.send_body(b"<html><body>status</body></html>", int(path[len("/status/"):]),
                           "text/html")
        elif path == "/agent":
            self.send_body(self.headers.get("User-Agent", "").encode(), 200, "text/plain")
        elif path == "/tunnels":
            with Proxy.lock:
                count = Proxy.tunnels
            self.send_body(str(count).encode(), 200, "text/plain")
        elif path == "/connections":
            with self.server.lock:
                count = self.server.connections
            self.send_body(str(count).encode(), 200, "text/plain")
        else:
            self.send_body(b"not found", 404, "text/plain")


class Proxy(http.server.ThreadingHTTPServer):
    """A plain http proxy that tunnels CONNECT to this machine's servers only, and counts them."""
    daemon_threads = True
    tunnels = 0
    lock = threading.Lock()

    # An address of its own, so that a client that tells a proxy from its target by the host
    # name alone (Wine's WinHTTP) sees a proxy.
    ADDRESS = "127.1.0.2"

    def __init__(self):
        super().__init__((self.ADDRESS, 0), ProxyHandler)

    def handle_error(self, request, client_address):
        pass


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        sys.stderr.write("fetch_server proxy: %s\n" % (format % args))

    def do_CONNECT(self):
        host, _, port = self.path.rpartition(":")
        if host not in ("127.0.0.1", "localhost"):
            self.send_error(403)
            return
        with Proxy.lock:
            Proxy.tunnels += 1
        upstream = socket.create_connection(("127.0.0.1", int(port)))
        self.send_response(200, "Connection established")
        self.end_headers()
        self.close_connection = True
        ends = [self.connection, upstream]
        try:
            while True:
                ready, _, _ = select.select(ends, [], [], 30)
                if not ready:
                    break
                for end in ready:
                    data = end.recv(65536)
                    if not data:
                        return
                    (upstream if end is self.connection else self.connection).sendall(data)
        finally:
            upstream.close()


def main():
    folder = sys.argv[1]
    trusted = Server(folder, "server.pem", "server.key")
    stranger = Server(folder, "stranger.pem", "stranger.key")
    legacy = Server(folder, "server.pem", "server.key", legacy=True)
    proxy = Proxy()
    for server in (trusted, stranger, legacy, proxy):
        server.port = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(os.path.join(folder, "ports.new"), "w") as f:
        f.write("%d %d %d %d\n" % (trusted.port, stranger.port, legacy.port, proxy.port))
    os.replace(os.path.join(folder, "ports.new"), os.path.join(folder, "ports"))
    ended = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: ended.set())
    signal.signal(signal.SIGINT, lambda *_: ended.set())
    while not ended.wait(1):
        pass


if __name__ == "__main__":
    main()
