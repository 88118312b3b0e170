#!/usr/bin/python3
"""A desktop notification service for the end-to-end tests: owns
org.freedesktop.Notifications on the session bus that
DBUS_SESSION_BUS_ADDRESS names, appends each notice's application name,
summary and body (tab-separated) as a line to the file named by its
argument, and prints "ready" once it owns the name."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.Notifications", bus)


class Notifications(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Notifications",
                         in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints,
               timeout):
        with open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(f"{app}\t{summary}\t{body}\n")
        return 1


Notifications(bus, "/org/freedesktop/Notifications")
print("ready", flush=True)
GLib.MainLoop().run()
