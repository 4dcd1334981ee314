# An HTTP fake on 127.0.0.1: http_fake.py '{"/path": [status, content-type or null]}'.
# Unlisted paths answer 404. The first output line is its port.
import json
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

routes = json.loads(sys.argv[1])


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        status, ctype = routes.get(self.path, [404, "text/plain"])
        body = b"CACHE MANIFEST\n" if status == 200 else b"no"
        self.send_response(status)
        if ctype is not None:
            self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
