# make_key.py PRIVATE PUBLIC [PASSPHRASE]: an ed25519 key pair in OpenSSH form.
import sys

import asyncssh

key = asyncssh.generate_private_key("ssh-ed25519")
passphrase = sys.argv[3] if len(sys.argv) > 3 else None
key.write_private_key(sys.argv[1], passphrase=passphrase)
key.write_public_key(sys.argv[2])
