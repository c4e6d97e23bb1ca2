#!/usr/bin/python3
# The client side of scripts/atspi-calc-timing.sh: listens on the
# accessibility bus as a screen reader does, starts the program on a project,
# presses Calculate on the Calculations page as a user does (a mouse click),
# and prints how long the window took, the processor time of its process and
# the accessibility events it sent meanwhile; then the same project through
# gravelon-calc. Runs inside a D-Bus session with the accessibility bus up
# and on an X display.
#   atspi_calc_client.py [--no-client] [--runs N] [--perf OUT.data] BUILD_DIR FILE.ewd...
# --no-client: only window events are listened to (the window sends a few a
# Calculate), and the end of the calculation is found by asking the window.
# A message box shown during Calculate is answered with its default at once;
# the time it waited, and the processor time the window spent meanwhile
# (answering this client's walk of the box), are left out.
# --trace: every event as it arrives, with its object.

import argparse
import collections
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# What a screen reader listens to.
EVENTS = [
    "object:children-changed",
    "object:property-change",
    "object:state-changed",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:visible-data-changed",
    "object:table-changed",
    "object:table-row-inserted",
    "object:table-row-deleted",
    "object:model-changed",
    "focus:",
    "window:",
]

TICKS = os.sysconf("SC_CLK_TCK")


def processor_seconds(pid):
    """User and system time of a process, its threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def note(text):
    print(f"  {text}", file=sys.stderr, flush=True)


def pump(seconds):
    """Lets the client's main loop take events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.005)


def pump_until(predicate, timeout):
    context = GLib.MainContext.default()
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        if not context.iteration(False):
            time.sleep(0.002)
    return predicate()


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            pass
    return None


def has_state(acc, state, otherwise):
    try:
        return acc.get_state_set().contains(state)
    except GLib.Error:
        return otherwise


def showing(acc):
    return has_state(acc, Atspi.StateType.SHOWING, False)


def walk_all(root):
    """Every object of the window, hidden pages too, as a review of the
    whole window or an inspector walks it; how many."""
    n, stack = 0, [root]
    while stack:
        acc = stack.pop()
        n += 1
        try:
            stack.extend(c for c in (acc.get_child_at_index(i) for i in range(acc.get_child_count()))
                         if c is not None)
        except GLib.Error:
            pass
    return n


def find_shown(root, name, roles):
    """The first shown object with this name and one of these roles; only
    shown parts are walked, as a screen reader's review does."""
    stack = [root]
    while stack:
        acc = stack.pop()
        try:
            if acc.get_name() == name and acc.get_role() in roles:
                return acc
            children = [acc.get_child_at_index(i) for i in range(acc.get_child_count())]
        except GLib.Error:
            continue
        stack.extend(reversed([c for c in children if c is not None and showing(c)]))
    return None


def click(acc):
    rect = acc.get_extents(Atspi.CoordType.SCREEN)
    x, y = rect.x + rect.width // 2, rect.y + rect.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def press_default(box):
    """A box taller than the screen has its buttons out of reach of the
    mouse: Enter presses the default one."""
    subprocess.run(["xdotool", "key", "Return"], check=True)


def sensitive(acc):
    return has_state(acc, Atspi.StateType.SENSITIVE, True)


def answer_boxes(app):
    """Presses the default answer of each message box shown, as the user
    does, and tells which; True if any."""
    answered = False
    for i in range(app.get_child_count()):
        box = app.get_child_at_index(i)
        if box is None or box.get_role() != Atspi.Role.ALERT or not showing(box):
            continue
        for name in ("OK", "Yes", "No"):
            button = find_shown(box, name, [Atspi.Role.PUSH_BUTTON])
            if button is not None:
                note(f"box \"{box.get_name()}\": {name}")
                rect = button.get_extents(Atspi.CoordType.SCREEN)
                screen = Atspi.get_desktop(0).get_extents(Atspi.CoordType.SCREEN)
                if rect.y + rect.height <= screen.y + screen.height:
                    click(button)
                else:
                    press_default(box)
                answered = True
                break
    return answered


BUTTONS = [Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.RADIO_BUTTON, Atspi.Role.CHECK_BOX]


class Listener:
    """Counts what the window sends, and tells when a message box shows and
    when Calculate is greyed (the calculation done)."""

    def __init__(self, events, reads, trace=False):
        self.reads = reads
        self.trace = trace
        self.counts = collections.Counter()
        self.sources = collections.Counter()
        self.calculate_disabled = False
        self.box_shown = False
        self.listener = Atspi.EventListener.new(self.on_event)
        for e in events:
            self.listener.register(e)

    def on_event(self, event):
        self.counts[event.type] += 1
        try:
            if self.reads:
                # what a screen reader asks of each event's object before it
                # decides what to say
                role = event.source.get_role_name()
                name = event.source.get_name()
                states = event.source.get_state_set()
                shown = "shown" if states.contains(Atspi.StateType.SHOWING) else "hidden"
                self.sources[f"{event.type} {role} \"{name[:40]}\" ({shown})"] += 1
                if self.trace:
                    note(f"{time.monotonic():.3f} {event.type} {event.detail1} {role} \"{name[:50]}\" ({shown})")
            if event.type.startswith("window:activate") and event.source.get_role() == Atspi.Role.ALERT:
                self.box_shown = True
            if (event.type.startswith("object:state-changed:sensitive") and event.detail1 == 0
                    and event.source.get_name() == "Calculate"):
                self.calculate_disabled = True
        except GLib.Error:
            pass


def calculate_in_window(build, project, listener, polling, home, timeout, perf, walk, sources):
    """Wall and processor seconds of Calculate in the window, the seconds its
    message boxes waited for their answer (left out of the wall time), and
    the events sent."""
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", GRAVELON_PROJECT_LOCKS="0")
    program = subprocess.Popen([os.path.join(build, "bin", "gravelon"), project], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not pump_until(lambda: application_of(program.pid) is not None, 60):
            raise RuntimeError("the program never showed on the accessibility bus")
        app = application_of(program.pid)
        base = os.path.basename(project)

        def frame():
            for i in range(app.get_child_count()):
                f = app.get_child_at_index(i)
                if f is not None and f.get_role() == Atspi.Role.FRAME and base in (f.get_name() or ""):
                    return f
            return None

        if not pump_until(lambda: frame() is not None, 120):
            raise RuntimeError("the project never showed in the window's title")
        pump(1.0)
        main = frame()
        page = find_shown(main, "Calculations", BUTTONS)
        if page is None:
            raise RuntimeError("no Calculations page button")
        click(page)

        def calculate_button():
            answer_boxes(app)
            b = find_shown(main, "Calculate", BUTTONS)
            return b if b is not None and sensitive(b) else None

        pump_until(lambda: calculate_button() is not None, 30)
        button = find_shown(main, "Calculate", BUTTONS)
        if button is None or not sensitive(button):
            raise RuntimeError("no Calculate button to press")
        if walk:
            note(f"{base}: {walk_all(main)} objects walked")
        pump(1.0)
        note(f"{base}: Calculate pressed at {time.monotonic():.3f}")
        listener.counts.clear()
        listener.sources.clear()
        listener.calculate_disabled = False
        listener.box_shown = False
        waited = 0.0
        waited_cpu = 0.0
        next_poll = 0.0
        profiler = None
        if perf:
            profiler = subprocess.Popen(["perf", "record", "--call-graph", "dwarf,16384", "-F", "1000", "-q", "-o", perf, "-p", str(program.pid)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
        cpu = processor_seconds(program.pid)
        start = time.monotonic()
        click(button)

        def finished():
            nonlocal waited, waited_cpu, next_poll
            if listener.box_shown:
                listener.box_shown = False
                shown = time.monotonic()
                shown_cpu = processor_seconds(program.pid)
                answer_boxes(app)
                waited += time.monotonic() - shown
                # what the window did while the box waited: answering this
                # client's walk of the box, as a user reads it
                waited_cpu += processor_seconds(program.pid) - shown_cpu
            if polling and time.monotonic() >= next_poll:
                # no state events asked for: ask the button, a few times a second
                next_poll = time.monotonic() + 0.25
                return not sensitive(button)
            return listener.calculate_disabled

        done = pump_until(finished, timeout)
        # until the window answers again
        button.get_name()
        wall = time.monotonic() - start - waited
        used = processor_seconds(program.pid) - cpu
        if profiler:
            profiler.send_signal(signal.SIGINT)
            profiler.wait()
        if not done:
            shown = [f"{w.get_role_name()} \"{w.get_name()}\"" for w in
                     (app.get_child_at_index(i) for i in range(app.get_child_count())) if w is not None and showing(w)]
            raise RuntimeError("Calculate never finished; shown: " + ", ".join(shown))
        if sources:
            for what, n in listener.sources.most_common(sources):
                note(f"{n:6d} {what}")
        return wall, used, waited, waited_cpu, dict(listener.counts)
    finally:
        program.kill()
        program.wait()


def calculate_in_tool(build, project):
    start = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([os.path.join(build, "bin", "gravelon-calc"), project], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    wall = time.monotonic() - start
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--no-client", action="store_true")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=600, help="seconds to wait for Calculate")
    parser.add_argument("--walk", action="store_true",
                        help="walk every object of the window, hidden pages too, before Calculate")
    parser.add_argument("--sources", type=int, default=0, help="list the objects that sent most events")
    parser.add_argument("--trace", action="store_true", help="list every event in the order sent")
    parser.add_argument("--count-only", action="store_true",
                        help="count the events without reading their objects")
    parser.add_argument("--perf", help="a perf profile of the window's Calculate, written to this file")
    parser.add_argument("build")
    parser.add_argument("projects", nargs="+")
    args = parser.parse_args()
    # Without a client, only window events are asked for: a few a Calculate.
    listener = Listener(["window:"] if args.no_client else EVENTS, not args.count_only, args.trace)
    mode = "window events only" if args.no_client else "client listening"
    home = tempfile.mkdtemp(prefix="atspi-calc-")
    try:
        os.makedirs(os.path.join(home, "Documents"))
        for project in args.projects:
            name = os.path.basename(project)
            for _ in range(args.runs):
                wall, cpu, waited, waited_cpu, events = calculate_in_window(args.build, os.path.abspath(project), listener,
                                                                args.no_client, home, args.timeout, args.perf,
                                                                args.walk, args.sources)
                tool_wall, tool_cpu = calculate_in_tool(args.build, project)
                # The window's Calculate from the click to the totals shown,
                # without the boxes' wait for their answer, against the tool's
                # whole run (reading the file included).
                cpu -= waited_cpu
                print(f"{name}: window Calculate ({mode}) {wall:.2f} s wall, {cpu:.2f} s processor; "
                      f"gravelon-calc {tool_wall:.2f} s wall, {tool_cpu:.2f} s processor; "
                      f"window/tool {wall / tool_wall:.2f}x wall, {cpu / tool_cpu:.2f}x processor", flush=True)
                if waited:
                    print(f"  message boxes waited {waited:.2f} s for their answer, the window using "
                          f"{waited_cpu:.2f} s of processor meanwhile (neither counted)", flush=True)
                print(f"  {sum(events.values())} accessibility events during Calculate", flush=True)
                for kind, n in sorted(events.items(), key=lambda kv: -kv[1])[:12]:
                    print(f"    {n:8d} {kind}", flush=True)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
