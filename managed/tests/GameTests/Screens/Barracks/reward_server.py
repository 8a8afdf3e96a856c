"""A reward server for the reward exchange's tests, on 127.0.0.1 only: it prints its port, then
answers every GET with the text that the answers file (JSON, read again for each request) gives
for the request's path up to its "?" ("!404" sends a 404), and appends each request's path and
query to the request log. It stops when its standard input closes, or after 15 minutes."""
import http.server
import json
import sys
import threading


def main(answers_path, log_path):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            with open(log_path, "a", encoding="utf-8") as log:
                log.write(self.path + "\n")
            with open(answers_path, encoding="utf-8") as f:
                answers = json.load(f)
            answer = answers.get(self.path.split("?", 1)[0])
            if answer is None or answer == "!404":
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            body = answer.encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(900)
    server.shutdown()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
