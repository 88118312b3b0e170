#!/usr/bin/python3
"""A stand-in for logind's manager, for the tests of the power requests:
owns org.freedesktop.login1 on the bus whose address is its first argument,
appends a line for every call to the file named by its second argument,
and prints "ready" once it owns the name.

Inhibit hands out the write end of a pipe, as logind does, and the line
"released" follows once every copy of it is closed. CanSuspend and
CanPowerOff answer the third and fourth arguments ("yes" when not given);
Suspend and PowerOff only record their call."""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
name = dbus.service.BusName("org.freedesktop.login1", bus)
can = {"CanSuspend": sys.argv[3] if len(sys.argv) > 3 else "yes",
       "CanPowerOff": sys.argv[4] if len(sys.argv) > 4 else "yes"}
MANAGER = "org.freedesktop.login1.Manager"


def record(line):
    with open(sys.argv[2], "a", encoding="utf-8") as log:
        log.write(line + "\n")


class Manager(dbus.service.Object):
    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        record(f"Inhibit\t{what}\t{who}\t{why}\t{mode}")
        read_end, write_end = os.pipe()

        def released(fd, condition):
            record("released")
            os.close(fd)
            return False

        GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, read_end,
                              GLib.IOCondition.HUP, released)
        handed = dbus.types.UnixFd(write_end)
        os.close(write_end)
        return handed

    @dbus.service.method(MANAGER, in_signature="", out_signature="s")
    def CanSuspend(self):
        record("CanSuspend")
        return can["CanSuspend"]

    @dbus.service.method(MANAGER, in_signature="", out_signature="s")
    def CanPowerOff(self):
        record("CanPowerOff")
        return can["CanPowerOff"]

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def Suspend(self, interactive):
        record(f"Suspend\t{bool(interactive)}")

    @dbus.service.method(MANAGER, in_signature="b", out_signature="")
    def PowerOff(self, interactive):
        record(f"PowerOff\t{bool(interactive)}")


Manager(bus, "/org/freedesktop/login1")
print("ready", flush=True)
GLib.MainLoop().run()
