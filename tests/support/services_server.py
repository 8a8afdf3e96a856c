#!/usr/bin/env python3
"""The player-services test server: HTTPS on 127.0.0.1, ports chosen by the system.

usage: services_server.py FOLDER CERT KEY [LIFETIME]

FOLDER holds "settings.json" (app_id, secret_key, salt_1 ... salt_4: the test integration's
values), optionally "scenarios.json" (read again for every request, so a test changes it
between requests) and receives "services.sqlite", the server's records. Three listeners: the
player-services host and the telemetry host over HTTPS, and the same service over plain HTTP
(listener "plain", for redirects to "http://" on the same host). The first output line is
"<service port> <telemetry port> <plain port>". The server ends by itself after LIFETIME
seconds (default 300). A request it cannot read (a Content-Length that is not a number, a
sign-in form that is not UTF-8 or whose "remember_seconds" is not a sensible number) is
answered 400.

Every request is recorded (table requests: listener, method, host, path, query, headers as
JSON, body, time, in_flight: the number of requests being answered when it arrived, itself
included). Requests under /lite/, /lantrel/ and /analytics/ must carry the session
signature "x-lantrel-secret" = md5(lower(identity + app id + secret key + salt 1 + salt 2)),
identity = user id, else UUID, else device id; signed URLs must carry their "sig" by the same
recipes as the SDK. A wrong or missing signature is answered 403. Received POST bodies are kept
in table posts; Set-Cookie values the server issues in table cookies.

scenarios.json: {"<path>": {"status": 200, "headers": {...}, "set_cookie": [...],
  "body": "text" | "body_hex": "...", "body_size": N (that many "x"), "content_length": N (sent
  in place of the true one, then the connection closes), "reset_after": N (send N body bytes,
  then reset the connection), "delay": seconds, "unsigned": true, "fail_first": N (the first N
  requests for the path are answered 500)}}
Without a scenario: GET /lite/<name>.cuid answers a "uidesc" envelope; GET
/lite/abconfigurations/request a "configurationdata" envelope {"name": "variant-b", "type":
"json", "configuration": the JSON text of {"speed": 2, "levels": [1, 2]}}; POST
/lite/j_spring_security_check (the sign-in form: j_username, j_password,
_spring_security_remember_me) answers a "uidesc" envelope and sets the sign-in cookies
"JSESSIONID" (for the session) and, with remember-me "on", "SPRING_SECURITY_REMEMBER_ME_COOKIE"
with Max-Age (the form's "remember_seconds", else 1209600) and the matching Expires, or with
remember-me "session" the same cookie without an expiry; GET /lite/challenge_start (a challenge
that can no longer be started) answers 410 with a "uidesc" envelope titled "Challenge closed";
anything else 200 with an empty body.
"""
import email.utils
import hashlib
import http.cookies
import http.server
import json
import os
import socket
import sqlite3
import ssl
import struct
import sys
import threading
import time
import urllib.parse

FOLDER, CERT, KEY = sys.argv[1], sys.argv[2], sys.argv[3]
LIFETIME = float(sys.argv[4]) if len(sys.argv) > 4 else 300.0
with open(os.path.join(FOLDER, "settings.json")) as f:
    SETTINGS = json.load(f)
DB_PATH = os.path.join(FOLDER, "services.sqlite")
DB_LOCK = threading.Lock()
IN_FLIGHT_LOCK = threading.Lock()
IN_FLIGHT = 0


def db():
    connection = sqlite3.connect(DB_PATH, timeout=30)
    connection.execute("PRAGMA journal_mode=WAL")
    return connection


with DB_LOCK:
    c = db()
    c.executescript("""
        CREATE TABLE IF NOT EXISTS requests (id INTEGER PRIMARY KEY, listener TEXT, method TEXT,
            host TEXT, path TEXT, query TEXT, headers TEXT, body BLOB, time REAL,
            in_flight INTEGER);
        CREATE TABLE IF NOT EXISTS posts (id INTEGER PRIMARY KEY, path TEXT, body BLOB);
        CREATE TABLE IF NOT EXISTS cookies (id INTEGER PRIMARY KEY, path TEXT, value TEXT);
    """)
    c.commit()
    c.close()


def md5(text):
    return hashlib.md5(text.lower().encode("utf-8")).hexdigest()


def session_signature(headers):
    identity = (headers.get("x-lantrel-userid") or headers.get("x-lantrel-uuid")
                or headers.get("x-lantrel-udid") or "")
    s = SETTINGS
    return md5(identity + s["app_id"] + s["secret_key"] + s["salt_1"] + s["salt_2"])


def url_signature(path, query):
    """The expected "sig" of a signed URL, or None for a URL that carries none."""
    s = SETTINGS
    tail = s["app_id"] + s["secret_key"] + s["salt_1"] + s["salt_2"]
    name = path.rsplit("/", 1)[-1]
    if name == "challenge_result":
        return md5(query.get("result", [""])[0] + tail)
    if name == "leaderboard_score_obtained":
        return md5(query.get("value", [""])[0] + tail)
    if name == "achievement_obtained":
        return md5(query.get("value", [""])[0] + tail)
    if name == "post_app_install":
        return md5("1" + tail)
    if path.endswith("/abconfigurations/request"):
        return md5(tail)
    if path.startswith("/analytics/"):
        return md5(s["app_id"] + s["salt_3"] + s["salt_4"])
    return None


def scenarios():
    try:
        with open(os.path.join(FOLDER, "scenarios.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    listener = "service"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer(b"")

    def do_POST(self):
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            # The body's end is unknown: answer and close.
            self.close_connection = True
            return self.reply(400, {"Connection": "close"}, [], b"bad Content-Length")
        self.answer(self.rfile.read(length) if length > 0 else b"")

    def answer(self, body):
        global IN_FLIGHT
        with IN_FLIGHT_LOCK:
            IN_FLIGHT += 1
            in_flight = IN_FLIGHT
        try:
            self.answer_counted(body, in_flight)
        finally:
            with IN_FLIGHT_LOCK:
                IN_FLIGHT -= 1

    def answer_counted(self, body, in_flight):
        parts = urllib.parse.urlsplit(self.path)
        path, query_text = parts.path, parts.query
        headers = {k.lower(): v for k, v in self.headers.items()}
        with DB_LOCK:
            c = db()
            c.execute("INSERT INTO requests (listener, method, host, path, query, headers, body,"
                      " time, in_flight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      (self.listener, self.command, headers.get("host", ""), path, query_text,
                       json.dumps(list(self.headers.items())), body, time.time(), in_flight))
            if self.command == "POST":
                c.execute("INSERT INTO posts (path, body) VALUES (?, ?)", (path, body))
            c.commit()
            c.close()
        scenario = scenarios().get(path, {})
        if scenario.get("fail_first"):
            with DB_LOCK:
                c = db()
                seen = c.execute("SELECT COUNT(*) FROM requests WHERE path = ?", (path,)).fetchone()[0]
                c.close()
            if seen <= int(scenario["fail_first"]):
                return self.reply(500, {}, [], b"try again")
        if scenario.get("delay"):
            time.sleep(float(scenario["delay"]))
        signed = path.startswith(("/lite/", "/lantrel/", "/analytics/"))
        if signed and not scenario.get("unsigned"):
            query = urllib.parse.parse_qs(query_text, keep_blank_values=True)
            expected = url_signature(path, query)
            if headers.get("x-lantrel-secret") != session_signature(headers) or (
                    expected is not None and query.get("sig", [""])[0] != expected):
                return self.reply(403, {}, [], b"bad signature")
        if scenario:
            if "body_hex" in scenario:
                data = bytes.fromhex(scenario["body_hex"])
            elif "body_size" in scenario:
                data = b"x" * int(scenario["body_size"])
            else:
                data = scenario.get("body", "").encode("utf-8")
            return self.reply(int(scenario.get("status", 200)), scenario.get("headers", {}),
                              scenario.get("set_cookie", []), data,
                              scenario.get("content_length"), scenario.get("reset_after"))
        if self.command == "POST" and path == "/lite/j_spring_security_check":
            return self.sign_in(body)
        if self.command == "GET" and path == "/lite/abconfigurations/request":
            configuration = json.dumps({"speed": 2, "levels": [1, 2]})
            envelope = {"meta": {"type": "configurationdata", "timestamp": int(time.time())},
                        "data": {"name": "variant-b", "type": "json",
                                 "configuration": configuration}}
            return self.reply(200, {"Content-Type": "application/json"}, [],
                              json.dumps(envelope).encode("utf-8"))
        if self.command == "GET" and path == "/lite/challenge_start":
            envelope = {"meta": {"type": "uidesc", "timestamp": int(time.time())},
                        "data": {"title": "Challenge closed", "uitype": "table", "groups": []}}
            return self.reply(410, {"Content-Type": "application/json"}, [],
                              json.dumps(envelope).encode("utf-8"))
        if self.command == "GET" and path.startswith("/lite/") and path.endswith(".cuid"):
            envelope = {"meta": {"type": "uidesc", "timestamp": int(time.time())},
                        "data": {"title": path.rsplit("/", 1)[-1][:-5], "uitype": "table",
                                 "groups": []}}
            return self.reply(200, {"Content-Type": "application/json"}, [],
                              json.dumps(envelope).encode("utf-8"))
        return self.reply(200, {}, [], b"")

    def sign_in(self, body):
        try:
            form = urllib.parse.parse_qs(body.decode("utf-8"), keep_blank_values=True,
                                         errors="strict")
            seconds = int(form.get("remember_seconds", ["1209600"])[0])
            # An expiry the date functions can write: up to about a hundred years.
            if not 0 <= seconds <= 100 * 366 * 86400:
                raise ValueError("remember_seconds out of range")
        except (UnicodeDecodeError, ValueError):
            return self.reply(400, {}, [], b"bad sign-in form")
        user = form.get("j_username", [""])[0]
        cookies = http.cookies.SimpleCookie()
        cookies["JSESSIONID"] = hashlib.md5(("session" + user).encode()).hexdigest()
        cookies["JSESSIONID"]["path"] = "/"
        cookies["JSESSIONID"]["secure"] = True
        cookies["JSESSIONID"]["httponly"] = True
        remember = form.get("_spring_security_remember_me", [""])[0]
        if remember in ("on", "session"):
            name = "SPRING_SECURITY_REMEMBER_ME_COOKIE"
            cookies[name] = hashlib.md5(("remember" + user).encode()).hexdigest()
            cookies[name]["path"] = "/"
            cookies[name]["secure"] = True
            if remember == "on":
                cookies[name]["max-age"] = seconds
                cookies[name]["expires"] = email.utils.formatdate(time.time() + seconds,
                                                                  usegmt=True)
        envelope = {"meta": {"type": "uidesc", "timestamp": int(time.time())},
                    "data": {"title": "Signed in", "uitype": "plaintable", "groups": []}}
        values = [morsel.OutputString() for morsel in cookies.values()]
        return self.reply(200, {"Content-Type": "application/json"}, values,
                          json.dumps(envelope).encode("utf-8"))

    def reply(self, status, headers, set_cookies, data, content_length=None, reset_after=None):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        for value in set_cookies:
            self.send_header("Set-Cookie", value)
        if set_cookies:
            with DB_LOCK:
                c = db()
                for value in set_cookies:
                    c.execute("INSERT INTO cookies (path, value) VALUES (?, ?)",
                              (self.path, value))
                c.commit()
                c.close()
        length = len(data) if content_length is None else int(content_length)
        self.send_header("Content-Length", str(length))
        if content_length is not None or reset_after is not None:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if reset_after is not None:
            self.wfile.write(data[:int(reset_after)])
            self.wfile.flush()
            # An abortive close: the client sees a reset in the middle of the body.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            return
        self.wfile.write(data)
        self.wfile.flush()


class TelemetryHandler(Handler):
    listener = "telemetry"


class PlainHandler(Handler):
    listener = "plain"


def serve(handler, tls=True):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(CERT, KEY)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


service = serve(Handler)
telemetry = serve(TelemetryHandler)
plain = serve(PlainHandler, tls=False)
print(service.server_address[1], telemetry.server_address[1], plain.server_address[1],
      flush=True)
time.sleep(LIFETIME)
