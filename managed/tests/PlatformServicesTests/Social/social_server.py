#!/usr/bin/env python3
"""The two social services of the social tests: HTTPS on 127.0.0.1, a port chosen by the system.

usage: social_server.py FOLDER [LIFETIME]

FOLDER holds "settings.json" ({"consumer_key": ..., "consumer_secret": ...}: the test's generated
consumer credentials), optionally "scenarios.json" (read again for every request, so a test
changes it between requests: {"<path>": {"status": N, "body": "text"}}, the path without its
query), and receives "server.pem"/"server.key" (a certificate made at start) and
"requests.jsonl" (one JSON object a line per request: method, path, query, form, parts,
signed, verified). The first output line is "<port> <certificate path>". The server ends when
its standard input closes or after LIFETIME seconds (default 120).

The status network (OAuth 1.0, HMAC-SHA1, checked by oauthlib):
  POST /oauth/request_token   signed with the consumer alone: a request token
  GET  /oauth/authorize       ?oauth_token=&screen_name= (the person approving the sign-in
                              page): the verifier
  POST /oauth/access_token    x_auth_mode=client_auth with x_auth_username/x_auth_password, or
                              the request token with oauth_verifier: the access answer
                              (oauth_token, oauth_token_secret, user_id, screen_name, form-encoded)
  /1.1/...                    signed with the consumer and an issued access token;
                              statuses/update.json answers the post it made (form or multipart
                              with "status" and "media[]"), statuses/home_timeline.json "[]",
                              anything else "{}"
  A request whose signature does not verify is answered 401 {"error": "Could not authenticate
  you."}.
The graph network: /graph/<path> with a non-empty access_token parameter: "me" answers
{"id", "name"}, "me/feed" and ".../photos" {"id"}, "me/friends" {"data": []}, anything else {};
without a token 400 {"error": {"message": "An active access token must be used"}}.
"""
import email.parser
import email.policy
import hashlib
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

from oauthlib.common import Request
from oauthlib.oauth1.rfc5849 import signature, utils

FOLDER = sys.argv[1]
LIFETIME = float(sys.argv[2]) if len(sys.argv) > 2 else 120.0
with open(os.path.join(FOLDER, "settings.json")) as f:
    SETTINGS = json.load(f)
LOCK = threading.RLock()
TOKENS = {}  # token -> {"secret", "screen_name", "kind": "request" | "access", "verifier"}
# Tokens and secrets are spelled out in full so that no other text the tests read (a GUID, a path)
# can hold one by chance.
COUNTER = [0]


def next_id():
    with LOCK:
        COUNTER[0] += 1
        return COUNTER[0]


def scenario(path):
    try:
        with open(os.path.join(FOLDER, "scenarios.json")) as f:
            return json.load(f).get(path)
    except (OSError, ValueError):
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_request("GET")

    def do_POST(self):
        self.handle_request("POST")

    def do_DELETE(self):
        self.handle_request("DELETE")

    def answer(self, status, body, content_type="application/json"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def verify(self, method, path, query, form):
        """The OAuth 1.0 signature of the request, checked by oauthlib; the token's record."""
        header = self.headers.get("Authorization") or ""
        if not header.startswith("OAuth "):
            return False, None, {}
        oauth = {k: utils.unescape(v) for k, v in utils.parse_authorization_header(header)}
        token = oauth.get("oauth_token")
        record = TOKENS.get(token) if token else None
        if token and record is None:
            return False, None, oauth
        if oauth.get("oauth_consumer_key") != SETTINGS["consumer_key"]:
            return False, None, oauth
        host = self.headers.get("Host")
        uri = "https://" + host + path + ("?" + query if query else "")
        request = Request(uri, method, urllib.parse.urlencode(form) if form else "",
                          {"Authorization": header})
        request.params = signature.collect_parameters(
            uri_query=query, body=form, headers={"Authorization": header},
            exclude_oauth_signature=True)
        request.signature = oauth.get("oauth_signature", "")
        ok = signature.verify_hmac_sha1(request, SETTINGS["consumer_secret"],
                                        record["secret"] if record else None)
        return ok, record, oauth

    def handle_request(self, method):
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        body = self.read_body()
        content_type = self.headers.get("Content-Type") or ""
        form, parts = [], []
        if content_type.startswith("multipart/form-data"):
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
            for part in message.iter_parts():
                payload = part.get_payload(decode=True) or b""
                parts.append({"name": part.get_param("name", header="content-disposition"),
                              "filename": part.get_filename(),
                              "size": len(payload),
                              "sha1": hashlib.sha1(payload).hexdigest(),
                              "text": payload.decode("utf-8", "replace") if
                              part.get_filename() is None else None})
        elif body:
            form = urllib.parse.parse_qsl(body.decode("utf-8"), keep_blank_values=True)
        record = {"method": method, "path": path, "query": dict(urllib.parse.parse_qsl(query)),
                  "form": dict(form), "parts": parts,
                  "signed": (self.headers.get("Authorization") or "").startswith("OAuth ")}
        status, text, kind = self.route(method, path, query, form, parts, record)
        with LOCK:
            with open(os.path.join(FOLDER, "requests.jsonl"), "a") as f:
                f.write(json.dumps(record) + "\n")
        self.answer(status, text, kind)

    def route(self, method, path, query, form, parts, record):
        values = dict(urllib.parse.parse_qsl(query))
        values.update(form)
        for part in parts:
            if part["text"] is not None:
                values[part["name"]] = part["text"]
        if path.startswith("/graph/"):
            record["verified"] = bool(values.get("access_token"))
            if not record["verified"]:
                return 400, json.dumps({"error": {"message":
                                                  "An active access token must be used"}}), \
                    "application/json"
            planned = scenario(path)
            if planned is not None:
                return planned.get("status", 200), planned.get("body", ""), "application/json"
            graph = path[len("/graph/"):]
            if graph.endswith("me/friends"):
                return 200, json.dumps({"data": []}), "application/json"
            if graph.endswith("me/feed") or graph.endswith("/photos"):
                return 200, json.dumps({"id": "%d_%d" % (1, next_id())}), "application/json"
            if graph.endswith("me"):
                return 200, json.dumps({"id": "1", "name": "Korva Player"}), "application/json"
            return 200, "{}", "application/json"
        if path == "/oauth/authorize":
            record["verified"] = True
            with LOCK:
                token = TOKENS.get(values.get("oauth_token"))
                if token is None or token["kind"] != "request":
                    return 404, "unknown request token", "text/plain"
                token["screen_name"] = values.get("screen_name", "")
                token["verifier"] = "v%d" % next_id()
                return 200, urllib.parse.urlencode({"oauth_verifier": token["verifier"]}), \
                    "application/x-www-form-urlencoded"
        if not (path.startswith("/oauth/") or path.startswith("/1.1/")):
            record["verified"] = False
            return 404, "no such service", "text/plain"
        ok, token, oauth = self.verify(method, path, query, form)
        values.update(oauth)
        record["verified"] = ok
        if not ok:
            return 401, json.dumps({"error": "Could not authenticate you."}), "application/json"
        planned = scenario(path)
        if planned is not None:
            return planned.get("status", 200), planned.get("body", ""), "application/json"
        if path == "/oauth/request_token":
            issued = "request-token-%d" % next_id()
            with LOCK:
                TOKENS[issued] = {"secret": "request-secret-%d" % next_id(), "kind": "request"}
            return 200, urllib.parse.urlencode({"oauth_token": issued,
                                                "oauth_token_secret": TOKENS[issued]["secret"],
                                                "oauth_callback_confirmed": "true"}), \
                "application/x-www-form-urlencoded"
        if path == "/oauth/access_token":
            if values.get("x_auth_mode") == "client_auth":
                name = values.get("x_auth_username", "")
                if not name or not values.get("x_auth_password"):
                    return 401, "Invalid user name or password", "text/plain"
            else:
                if token is None or token["kind"] != "request" or \
                        token.get("verifier") != values.get("oauth_verifier"):
                    return 401, "Invalid request token", "text/plain"
                name = token["screen_name"]
            issued = "access-token-%d" % next_id()
            user = next_id()
            with LOCK:
                TOKENS[issued] = {"secret": "access-secret-%d" % next_id(), "kind": "access",
                                  "screen_name": name}
            return 200, urllib.parse.urlencode({"oauth_token": issued,
                                                "oauth_token_secret": TOKENS[issued]["secret"],
                                                "user_id": str(user), "screen_name": name}), \
                "application/x-www-form-urlencoded"
        if token is None or token["kind"] != "access":
            record["verified"] = False
            return 401, json.dumps({"error": "Could not authenticate you."}), "application/json"
        if path == "/1.1/statuses/update.json":
            return 200, json.dumps({"id": next_id(), "text": values.get("status", "")}), \
                "application/json"
        if path == "/1.1/statuses/home_timeline.json":
            return 200, "[]", "application/json"
        return 200, "{}", "application/json"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    certificate = os.path.join(FOLDER, "server.pem")
    key = os.path.join(FOLDER, "server.key")
    subprocess.run(["/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                    "-keyout", key, "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], certificate, flush=True)
    deadline = time.monotonic() + LIFETIME

    def watch_input():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_input, daemon=True).start()
    while time.monotonic() < deadline:
        time.sleep(0.2)
    os._exit(0)


if __name__ == "__main__":
    main()
