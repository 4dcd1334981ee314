#!/usr/bin/python3
# silent-secret-service.py LOG: a Secret Service that takes its name on the
# session bus and never answers a call, what a hung keyring daemon looks like
# to its clients. Each call it is sent is a line of LOG; "ready" is printed
# once the name is owned.
import sys
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


log = open(sys.argv[1], "a", buffering=1)


def drop_calls(connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        log.write(f"{message.get_interface()}.{message.get_member()}\n")
        return None
    return message


bus.add_filter(drop_calls)
reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", ("org.freedesktop.secrets", 4)), None, Gio.DBusCallFlags.NONE, -1, None)
if reply.unpack()[0] != 1:
    sys.exit("the name org.freedesktop.secrets is taken")
print("ready", flush=True)
GLib.MainLoop().run()
