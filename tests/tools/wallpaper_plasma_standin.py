#!/usr/bin/python3
# Stands in for plasmashell on a private session bus: records every script
# given to org.kde.PlasmaShell.evaluateScript in the file named by the first
# argument, and ends when the bus goes away.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class PlasmaShell(dbus.service.Object):
    @dbus.service.method("org.kde.PlasmaShell", in_signature="s", out_signature="")
    def evaluateScript(self, script):
        with open(sys.argv[1], "a", encoding="utf-8") as record:
            record.write(script)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.kde.plasmashell", bus)
PlasmaShell(bus, "/PlasmaShell")
print("ready", flush=True)
GLib.MainLoop().run()
