#!/usr/bin/python3
"""A file manager's drag, for the window tests on an X server.

Shows a window at the top left corner of the screen whose one button
offers the URIs given as arguments as text/uri-list, to be copied, the way
a file manager offers the files it drags. Prints "ready" once the window is
on the screen and "end" when a drag from it has ended, then goes on until
it is killed. The pointer (xdotool) does the dragging.
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

URIS = sys.argv[1:]


def on_data_get(_widget, _context, data, _info, _time):
    data.set_uris(URIS)


def on_map(_widget, _event):
    print("ready", flush=True)


def on_drag_end(_widget, _context):
    print("end", flush=True)


window = Gtk.Window(title="drag source")
window.move(0, 0)
button = Gtk.Button(label="files")
button.set_size_request(120, 60)
button.drag_source_set(
    Gdk.ModifierType.BUTTON1_MASK,
    [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
    Gdk.DragAction.COPY,
)
button.connect("drag-data-get", on_data_get)
button.connect("drag-end", on_drag_end)
window.add(button)
window.connect("map-event", on_map)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
