# An FTP server on 127.0.0.1 that refuses to store one file name:
# ftp_refusing_server.py ROOT USER PASSWORD NAME. A STOR of a file named NAME
# (in any folder) is answered "552 Requested file action aborted. Exceeded
# storage allocation."; every other command works. The first output line is
# its port.
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, refused = sys.argv[1:5]
logging.basicConfig(level=logging.WARNING)
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm="elradfmwMT")


class Refusing(FTPHandler):
    def ftp_STOR(self, file, mode="w"):
        if os.path.basename(file) == refused:
            self.respond("552 Requested file action aborted. Exceeded storage allocation.")
            return
        return super().ftp_STOR(file, mode)


Refusing.authorizer = auth
server = FTPServer(("127.0.0.1", 0), Refusing)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
