#!/usr/bin/python3
"""The windows a running program shows, as its accessibility bridge tells them on the a11y bus.

Prints one line per window, tab-separated:

    top|mdi  X Y WIDTH HEIGHT  showing(0|1)  name

"top" is a top-level window of the program (screen coordinates); "mdi" a child window of a
document area inside one, after an "area" line that gives that area's place on the screen. A
child window is not an X window: xwininfo cannot see it, the accessibility bridge can.

    accessible_windows.py PID

Exit 2 when no a11y bus is on the session bus, 3 when the process has no connection to it yet.
"""

import sys

from gi.repository import Gio, GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
ROOT = "/org/a11y/atspi/accessible/root"
# AtspiStateType: bits of the first word of GetState.
STATE_SHOWING = 25
# Not looked into: a menu bar and its menus hold hundreds of items and no window.
SKIPPED = {"menu bar", "menu", "tool bar", "status bar", "page tab list", "table", "tree table", "list"}


def main():
    pid = int(sys.argv[1])
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    try:
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    except GLib.Error as error:
        print("no a11y bus: %s" % error.message, file=sys.stderr)
        return 2
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def call(dest, path, interface, method, args, signature):
        return bus.call_sync(dest, path, interface, method, args, GLib.VariantType(signature),
                             Gio.DBusCallFlags.NONE, 10000, None).unpack()

    # The program's own connection: the name whose process is PID (it may hold several).
    names = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", None, "(as)")[0]
    own = None
    for name in names:
        if not name.startswith(":"):
            continue
        try:
            owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]
        except GLib.Error:
            continue
        if owner != pid:
            continue
        try:
            call(name, ROOT, ACCESSIBLE, "GetRoleName", None, "(s)")
        except GLib.Error:
            continue
        own = name
        break
    if own is None:
        print("process %d has no accessible root on the a11y bus" % pid, file=sys.stderr)
        return 3

    def role(path):
        return call(own, path, ACCESSIBLE, "GetRoleName", None, "(s)")[0]

    def name_of(path):
        value = call(own, path, "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", (ACCESSIBLE, "Name")), "(v)")[0]
        return value.replace("\t", " ").replace("\n", " ")

    def children(path):
        return [child for _, child in call(own, path, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]]

    def extents(path):
        return call(own, path, COMPONENT, "GetExtents", GLib.Variant("(u)", (0,)), "((iiii))")[0]

    def showing(path):
        words = call(own, path, ACCESSIBLE, "GetState", None, "(au)")[0]
        return 1 if words and words[0] & (1 << STATE_SHOWING) else 0

    def line(kind, path):
        x, y, w, h = extents(path)
        print("%s\t%d %d %d %d\t%d\t%s" % (kind, x, y, w, h, showing(path), name_of(path)))

    def walk(path, depth):
        # A document area's children are its windows; nothing inside them is looked at.
        for child in children(path):
            what = role(child)
            if what == "layered pane":
                line("area", child)
                for window in children(child):
                    line("mdi", window)
            elif what not in SKIPPED and depth < 6:
                walk(child, depth + 1)

    for top in children(ROOT):
        line("top", top)
        walk(top, 1)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except GLib.Error as error:
        # A window that went while it was looked at: the caller looks again.
        print("the look failed: %s" % error.message, file=sys.stderr)
        sys.exit(4)
