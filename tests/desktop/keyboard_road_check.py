#!/usr/bin/python3
"""The window's keyboard road in a real X window, read from the accessibility bus.

    keyboard_road_check.py BUILD_DIR

Starts the local market server on the demo scenario and leap_desktop on $DISPLAY (run it under
xvfb-run), with the window's accessibility on. Then, by key presses alone (xdotool): type a
ticker and Return, Tab to Load, the expiration list, the call table, -, the count, +, calculate,
press it, Tab to the results' tab, the chart's buttons and the chart, and read a cell with an
arrow key; then the Analysis tab's payoff chart the same way. After each key the focused
object's role and name are read from the bus and printed; the check fails when a stop is not
the one expected or a chart reads nothing.

Exits 77 (skipped) when there is no display, no xdotool, no pyatspi or no bus to start.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TITLE = "Quillmere LEAP Calculator"

# (key, expected role, expected name or None for any, read the description too)
ROAD = [
    ("Tab", "push button", "Load", False),
    # On this platform Qt names a combo box by the entry it shows.
    ("Tab", "combo box", None, False),
    ("Tab", None, "Call contracts", False),
    ("Tab", "push button", "One contract fewer", False),
    ("Tab", "text", "Contracts (1\u2013500)", False),
    ("Tab", "push button", "One contract more", False),
    ("Tab", "push button", "LOAD TRADE & CALCULATE  \u2192", False),
]
# Calculating disables the button for a moment: the keyboard goes on to the results' tabs.
AFTER_CALCULATE = [
    ("Tab", None, "What if\u2026", False),
    ("Tab", "push button", "Export grid as CSV", False),
    ("Tab", "push button", "Save chart", False),
    ("Tab", "chart", "Profit / loss chart", False),
    ("Down", "chart", "Profit / loss chart", True),
    ("Right", "chart", "Profit / loss chart", True),
    ("Tab", "text", "Ticker", False),
]
ANALYSIS = [
    # The tab bar itself this time ("page tab list"), named by the tab in front.
    ("Tab", None, "Profit / loss chart", False),
    ("Right", "page tab", "Analysis", False),
    ("Tab", "spin button", "Dividend yield", False),
    ("Tab", "chart", "Payoff chart", False),
    ("Right", "chart", "Payoff chart", True),
    ("Tab", "text", "Ticker", False),
]


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY"):
        skip("no X display (run under xvfb-run)")
    if shutil.which("xdotool") is None:
        skip("no xdotool")
    if os.environ.get("DBUS_SESSION_BUS_ADDRESS") is None:
        if shutil.which("dbus-run-session") is None:
            skip("no dbus-run-session")
        # A session bus of our own, for the accessibility bus to hang from.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        import pyatspi
        from gi.repository import GLib
    except (ImportError, ValueError) as error:
        skip("no pyatspi: %s" % error)
    return Check(build, pyatspi, GLib).run()


class Check:
    def __init__(self, build, pyatspi, glib):
        self.build = build
        self.pyatspi = pyatspi
        self.glib = glib
        self.children = []
        self.focused = None
        self.focus_events = 0
        self.description_events = 0
        self.failures = 0

    def start(self, args, **kw):
        child = subprocess.Popen(args, **kw)
        self.children.append(child)
        return child

    def stop_all(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.send_signal(signal.SIGTERM)
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()

    def pump(self, seconds):
        context = self.glib.MainContext.default()
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def on_focus(self, event):
        if event.detail1:
            self.focused = event.source
            self.focus_events += 1

    def on_description(self, event):
        self.description_events += 1

    def wait_for(self, done, seconds):
        end = time.time() + seconds
        while time.time() < end and not done():
            self.pump(0.05)
        self.pump(0.1)

    def run(self):
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.path.exists(launcher):
            skip("no at-spi-bus-launcher")
        try:
            self.start([launcher, "--launch-immediately"])
            time.sleep(1.0)
            try:
                self.pyatspi.Registry.getDesktop(0).childCount
            except Exception as error:  # noqa: BLE001 - any failure means no bus
                skip("the accessibility bus did not start: %s" % error)
            return self.drive()
        finally:
            self.stop_all()

    def drive(self):
        server = os.path.join(self.build, "tools/fake_market_server/fake_market_server")
        program = os.path.join(self.build, "src/leap_desktop/leap_desktop")
        scenario = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../..",
                                "tools/fake_market_server/scenarios/demo.json")
        market = self.start([server, scenario, "--port", "0"], stdout=subprocess.PIPE, text=True)
        url = market.stdout.readline().strip().split()[-1]
        if not url.startswith("http"):
            print("FAIL: the market server printed no URL: %r" % url)
            return 1
        env = dict(os.environ, LEAP_MARKET_DATA_URL=url, QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        home = tempfile.mkdtemp(prefix="leap-keyboard-")
        env["HOME"] = home
        self.start([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pyatspi.Registry.registerEventListener(self.on_focus,
                                                    "object:state-changed:focused")
        self.pyatspi.Registry.registerEventListener(self.on_description,
                                                    "object:property-change:accessible-description")
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                                capture_output=True, text=True, timeout=30).stdout.split()
        if not window:
            print("FAIL: the window never showed")
            return 1
        self.window = window[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False)
        self.pump(1.5)

        print("start: focus on %s" % self.describe(self.focused))
        self.expect(("start", "text", "Ticker", False))
        # The ticker's text is selected: typing replaces it.
        self.key("type", "NVDA")
        self.pump(0.3)
        typed = self.text_of(self.focused)
        print("typed NVDA: the entry holds %r" % typed)
        if typed != "NVDA":
            self.failures += 1
            print("      expected 'NVDA'")
        self.key("key", "Return")
        self.pump(3.0)  # the ticker and its first chain load
        for step in ROAD:
            self.step(step)
        seen = self.focus_events
        self.key("key", "Return")  # calculate
        self.wait_for(lambda: self.focus_events > seen, 5.0)
        self.pump(2.0)  # the chart drawn and its buttons enabled
        print("Return: calculated; focus on %s" % self.describe(self.focused))
        self.expect(("Return", "page tab", "Profit / loss chart", False))
        for step in AFTER_CALCULATE:
            self.step(step)
        # Tab round to the calculate button again, then on to the results' tabs and Analysis.
        for _ in ROAD:
            self.key("key", "Tab")
        self.pump(0.5)
        for step in ANALYSIS:
            self.step(step)
        print("%s: %d stop(s) not as expected" % ("FAIL" if self.failures else "PASS",
                                                   self.failures))
        return 1 if self.failures else 0

    def key(self, kind, what):
        subprocess.run(["xdotool", kind, "--window", self.window, what] if kind == "type" else
                       ["xdotool", kind, what], check=True)

    def step(self, step):
        key = step[0]
        focus_seen, description_seen = self.focus_events, self.description_events
        self.key("key", key)
        if step[3]:
            self.wait_for(lambda: self.description_events > description_seen, 3.0)
        else:
            self.wait_for(lambda: self.focus_events > focus_seen, 3.0)
        print("%-5s -> %s" % (key, self.describe(self.focused, step[3])))
        self.expect(step)

    def text_of(self, accessible):
        try:
            text = accessible.queryText()
            return text.getText(0, text.characterCount)
        except Exception as error:  # noqa: BLE001
            return "(no text: %s)" % error

    def describe(self, accessible, with_description=False):
        if accessible is None:
            return "(nothing)"
        try:
            text = "%s %r" % (accessible.getRoleName(), accessible.name)
            if with_description:
                text += " reads %r" % accessible.description
            return text
        except Exception as error:  # noqa: BLE001 - the object may be gone
            return "(gone: %s)" % error

    def expect(self, step):
        _, role, name, read = step
        a = self.focused
        ok = a is not None
        try:
            ok = ok and (role is None or a.getRoleName() == role)
            ok = ok and (name is None or a.name == name)
            ok = ok and (not read or "$" in (a.description or ""))
        except Exception:  # noqa: BLE001
            ok = False
        if not ok:
            self.failures += 1
            print("      expected %s %r%s" % (role or "any role", name,
                                             ", reading a price" if read else ""))


if __name__ == "__main__":
    sys.exit(main())
