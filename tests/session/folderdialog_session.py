#!/usr/bin/python3
"""Drives the editor's folder chooser in a real X session with a window manager, as a user
would: through the accessibility bus to press buttons and xdotool to see which windows are
on screen. Usage: folderdialog_session.py EDITOR (inside run-in-x-session.sh)."""

import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
except ImportError:
    print("skipped: python3-pyatspi is not installed")
    sys.exit(77)

CHOOSER_TITLE = "Select Images"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(condition, seconds=20.0, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def visible_windows(title):
    """Ids of the mapped windows whose title is exactly `title`."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, text=True)
    return found.stdout.split()


def find_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find_button(root, name):
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.getRoleName() in ("push button", "button")
        and node.name == name)


def press(node):
    """Clicks `node` with the mouse, where the accessibility bus says it is on screen. (Its
    "press" action would wait for the modal window it opens to close.)"""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2),
                    str(box.y + box.height // 2), "click", "1"], check=True)


def main():
    editor = sys.argv[1]
    home = tempfile.mkdtemp(prefix="slidora-session-")
    pictures = os.path.join(home, "Pictures")
    os.makedirs(os.path.join(pictures, "trip"))
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=home, ASAN_OPTIONS="detect_leaks=0")
    process = subprocess.Popen([editor], env=env)
    try:
        run_session(process)
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    print("PASS")


def run_session(process):
    app = wait_for(lambda: find_application(process.pid))
    if app is None:
        fail("the editor never appeared on the accessibility bus")
    choose = wait_for(lambda: find_button(app, "Select Photos folder"))
    if choose is None:
        fail("no 'Select Photos folder' button")

    for closing_key in ("Escape", "Return"):
        press(choose)
        if not wait_for(lambda: visible_windows(CHOOSER_TITLE), 10):
            fail("the folder chooser did not open")
        # One window with the file browser inside, not a second window of its own.
        windows = visible_windows(CHOOSER_TITLE)
        if len(windows) != 1:
            fail("%d chooser windows on screen" % len(windows))
        if visible_windows("Open"):
            fail("the file browser opened as a window of its own")
        subprocess.run(["xdotool", "windowactivate", "--sync", windows[0]], check=False)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "--clearmodifiers", closing_key], check=True)
        if not wait_for(lambda: not visible_windows(CHOOSER_TITLE), 10):
            fail("the chooser stayed on screen after %s" % closing_key)
        # It stays closed: no window appearing and disappearing again.
        for _ in range(10):
            time.sleep(0.1)
            if visible_windows(CHOOSER_TITLE):
                fail("the chooser came back after %s" % closing_key)
        if process.poll() is not None:
            fail("the editor ended (exit code %s)" % process.returncode)


if __name__ == "__main__":
    main()
