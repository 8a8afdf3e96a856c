#!/usr/bin/env python3
"""HTTP server for the download tests, bound to 127.0.0.1 on a free port.

Prints the port on its first output line, serves the files of the folder given as argv[1] and
ends by itself after at most argv[2] seconds (default 120), so that no test can leave it behind.
With argv[3] and argv[4] (a certificate and its key, PEM) it speaks HTTPS.

  /files/<name>     the file, with its Content-Length
  /nolength/<name>  the file without Content-Length, the end marked by closing the connection
  /lying/<name>     the file under a Content-Length of 4,000,000,000, then the connection closes
  /slow/<name>      the file in 1 KiB pieces 50 ms apart
  /auth/<name>      the file, only with Basic credentials user:secret
  /status/<code>    that status with the body "status <code>" and the header "X-Reply: yes"
  /redirect/<path>  302 to /<path with "~" as "/"> on the same host
  /away/<path>      302 to the same server under the name "localhost"
  POST /echo        "<X-Test header>\n" followed by the request body
"""
import base64
import http.server
import os
import ssl
import sys
import threading
import time

ROOT = sys.argv[1]
LIFETIME = float(sys.argv[2]) if len(sys.argv) > 2 else 120.0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body_of(self, name):
        path = os.path.join(ROOT, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def send_body(self, data, length=None, close=False):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        if close or length is None:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        parts = self.path.split("?")[0].split("/")
        if len(parts) == 3 and parts[1] == "status":
            body = ("status " + parts[2]).encode()
            self.send_response(int(parts[2]))
            self.send_header("X-Reply", "yes")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if len(parts) == 3 and parts[1] == "redirect":
            self.redirect("/" + parts[2].replace("~", "/"))
            return
        if len(parts) == 3 and parts[1] == "away":
            scheme = "https" if len(sys.argv) > 4 else "http"
            port = self.server.server_address[1]
            self.redirect("%s://localhost:%d/%s" % (scheme, port, parts[2].replace("~", "/")))
            return
        if len(parts) != 3:
            self.send_error(404)
            return
        kind, name = parts[1], parts[2]
        data = self.body_of(name)
        if data is None:
            self.send_error(404)
            return
        if kind == "files":
            self.send_body(data, len(data))
        elif kind == "nolength":
            self.send_body(data, None)
        elif kind == "lying":
            self.send_body(data, 4000000000, close=True)
        elif kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                deadline = time.time() + 10
                for at in range(0, len(data), 1024):
                    if time.time() > deadline:
                        break
                    self.wfile.write(data[at:at + 1024])
                    self.wfile.flush()
                    time.sleep(0.05)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif kind == "auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if self.headers.get("Authorization") != expected:
                body = b"denied"
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="korva"')
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            self.send_body(data, len(data))
        else:
            self.send_error(404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        reply = (self.headers.get("X-Test", "") + "\n").encode() + body
        self.send_body(reply, len(reply))


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(LIFETIME, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
