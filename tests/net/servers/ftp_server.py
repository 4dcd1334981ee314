# An FTP server on 127.0.0.1 for the deploy tests: ftp_server.py ROOT USER PASSWORD [legacy].
# "legacy" refuses EPSV and EPRT, names another address in its PASV answers
# and greets with a multi-line reply. The first output line is its port.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
logging.basicConfig(level=logging.WARNING)
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm="elradfmwMT")


class Legacy(FTPHandler):
    banner = "Welcome to the legacy server. " * 3  # long: sent as a multi-line reply
    masquerade_address = "127.0.0.2"

    def ftp_EPSV(self, line):
        self.respond("502 EPSV not implemented.")

    def ftp_EPRT(self, line):
        self.respond("502 EPRT not implemented.")


handler = Legacy if len(sys.argv) > 4 and sys.argv[4] == "legacy" else FTPHandler
handler.authorizer = auth
server = FTPServer(("127.0.0.1", 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
