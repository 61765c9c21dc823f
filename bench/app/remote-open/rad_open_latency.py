#!/usr/bin/env python3
"""How long opening a large remote access definition file holds the station's window.

Starts the station (unattended, offscreen, on a session bus of its own) with a macro that opens
a sparse definition file (a header, then a gigabyte of holes: 3.7 million empty records; with
--dense the empty records are written out, which costs their room on the disk), and
calls the station on the bus one call after another while the open runs. Each call's time to
its answer is a bound on how long the window's thread was held; the longest is printed, with
the time the open took to end (its "ended after" line in the status log).

    bench/app/remote-open/rad_open_latency.py [--program build/app/main/sorvane] [--bytes N] [--dense]

Run it against two builds (--program) to compare them.
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BUS_NAME = "Sorvane.Document"


def write_definition_file(path, size, dense):
    header = bytearray(520)
    magic = b"Remote Access Definition"
    header[0:len(magic)] = magic
    header[32:34] = struct.pack("<h", 2)
    with open(path, "wb") as out:
        out.write(header)
        if dense:
            block = bytes(1 << 20)
            left = size - len(header)
            while left > 0:
                left -= out.write(block[:min(left, len(block))])
        out.truncate(size)


def bus_call(address, timeout_ms, *arguments):
    return subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--reply-timeout=%d" % timeout_ms,
                           *arguments], capture_output=True, text=True)


def name_owned(address):
    reply = bus_call(address, 5000, "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus.NameHasOwner", "string:" + BUS_NAME)
    return "boolean true" in reply.stdout


def logs(folder):
    text = ""
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".log"):
                try:
                    with open(os.path.join(root, name), errors="replace") as log:
                        text += log.read()
                except OSError:
                    pass
    return text


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(here, "../../../build/app/main/sorvane"))
    parser.add_argument("--bytes", type=int, default=1 << 30)
    parser.add_argument("--dense", action="store_true", help="empty records written out instead of holes")
    parser.add_argument("--limit", type=float, default=300.0, help="seconds before the run is given up")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)

    folder = tempfile.mkdtemp(prefix="sorvane-rad-open-")
    daemon = station = None
    try:
        for sub in ("home/.config", "home/machine"):
            os.makedirs(os.path.join(folder, sub))
        rad = os.path.join(folder, "huge.rad")
        write_definition_file(rad, options.bytes, options.dense)
        with open(os.path.join(folder, "case.mac"), "w") as macro:
            macro.write('Open("%s");\n' % rad)
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  stdout=subprocess.PIPE, text=True)
        address = daemon.stdout.readline().strip()
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", SORVANE_UNATTENDED="1",
                           HOME=os.path.join(folder, "home"), XDG_CONFIG_HOME=os.path.join(folder, "home/.config"),
                           SORVANE_MACHINE_CONFIG=os.path.join(folder, "home/machine"),
                           DBUS_SESSION_BUS_ADDRESS=address)
        station = subprocess.Popen([options.program, "-StartIn:" + folder, "case.mac"], cwd=folder,
                                   env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start = time.monotonic()
        while not name_owned(address):
            if time.monotonic() - start > 60 or station.poll() is not None:
                sys.exit("the station did not take its bus name")
            time.sleep(0.05)
        began = time.monotonic()
        longest = 0.0
        first = None
        calls = 0
        ended = None
        while time.monotonic() - began < options.limit:
            sent = time.monotonic()
            bus_call(address, int(options.limit * 1000), "--dest=" + BUS_NAME, "/Sorvane", "Sorvane.Document.Execute",
                     "string:[noop()]")
            longest = max(longest, time.monotonic() - sent)
            if first is None:
                first = time.monotonic() - began
            calls += 1
            if "huge.rad ended after" in logs(folder) or "huge.rad was cancelled" in logs(folder):
                ended = time.monotonic() - began
                break
        print("program:            %s" % options.program)
        print("file:               %d bytes (%d records, %s)" % (options.bytes, (options.bytes - 520 + 287) // 288,
                                                               "dense" if options.dense else "sparse"))
        print("bus calls:          %d" % calls)
        print("longest answer:     %.3f s" % longest)
        print("first answer after: %.3f s (from the station's bus name)" % first)
        if ended is None:
            print("open ended:         not seen within %.0f s (the open says nothing at its end, or is still running)"
                  % options.limit)
        else:
            print("open ended after:   %.1f s (from the station's bus name)" % ended)
    finally:
        for process in (station, daemon):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
