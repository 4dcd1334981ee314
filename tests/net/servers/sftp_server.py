# An SFTP server on 127.0.0.1 for the deploy tests:
#   sftp_server.py ROOT HOSTKEY USER PASSWORD [AUTHORIZED_KEY]
# HOSTKEY is made when missing. The first output line is the port, the
# second the host key's public line.
import asyncio
import os
import sys

import asyncssh

root, hostkey, user, password = sys.argv[1:5]
authorized = sys.argv[5] if len(sys.argv) > 5 else None

if not os.path.exists(hostkey):
    asyncssh.generate_private_key("ssh-ed25519").write_private_key(hostkey)


class Server(asyncssh.SSHServer):
    def begin_auth(self, username):
        return True

    def password_auth_supported(self):
        return True

    def validate_password(self, username, pw):
        return username == user and pw == password


class Jail(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=root)


async def main():
    options = dict(server_host_keys=[hostkey], sftp_factory=Jail, server_factory=Server)
    if authorized:
        options["authorized_client_keys"] = authorized
    server = await asyncssh.listen("127.0.0.1", 0, **options)
    port = server.sockets[0].getsockname()[1]
    key = asyncssh.read_private_key(hostkey).export_public_key().decode().strip()
    print(port, flush=True)
    print(key, flush=True)
    await asyncio.Event().wait()


asyncio.run(main())
