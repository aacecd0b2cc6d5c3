#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The real program when it may open no more files, on a virtual X server under openbox.

Usage: open_files_test.py CASE PROGRAM DATA
  used-up: the limit of a running game is lowered to its lowest free descriptor; each
           "Commencement" then shows "Trop de fichiers ouverts." in a painted box that Return
           closes, with no descriptor left behind, the window still paints when made larger, and
           once the limit is raised the next new game succeeds and the program ends with status 0.
  smallest-limit: under every limit below the one the program names, it exits 1 with that one
           line; under the limit it names, it starts, paints, and shows and closes a failure box.
Exit 77 means skipped (a tool is not installed).
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
import soak  # noqa: E402  (the soak's virtual desktop and X requests)

MAIN_CAPTION = "Quorvane"
LIMIT_LINE_START = "quorvane : la limite de fichiers ouverts ("


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Session:
    """One game on its own desktop, in a folder of its own."""

    def __init__(self, scratch, program, desktop):
        self.scratch = scratch
        self.program = program
        self.desktop = desktop
        self.x = soak.X(desktop.name)
        self.folder = os.path.join(scratch, "partie")
        os.makedirs(self.folder, exist_ok=True)
        self.process = None
        self.main = None

    def start(self, limit=None):
        def lower_limit():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))

        env = dict(os.environ, DISPLAY=self.desktop.name, QT_QPA_PLATFORM="xcb", HOME=self.scratch)
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, close_fds=True,
                                        preexec_fn=lower_limit)
        self.main = None

    def wait_for_main_window(self, seconds=30):
        """The main window once it is shown, or None if the program ended first."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return None
            for window in self.x.windows_of(self.process.pid):
                if self.x.name(window) == MAIN_CAPTION:
                    self.main = window
                    # Its first paint follows the map.
                    time.sleep(0.5)
                    return window
            time.sleep(0.1)
        fail("the main window did not appear within %d s" % seconds)

    def other_windows(self):
        return [w for w in self.x.windows_of(self.process.pid) if w != self.main]

    def descriptors(self):
        return sorted(int(name) for name in os.listdir("/proc/%d/fd" % self.process.pid))

    def lowest_free_descriptor(self):
        used = set(self.descriptors())
        free = 0
        while free in used:
            free += 1
        return free

    def set_limit(self, limit):
        # The soft limit alone: raising it again needs no privilege.
        hard = resource.prlimit(self.process.pid, resource.RLIMIT_NOFILE)[1]
        resource.prlimit(self.process.pid, resource.RLIMIT_NOFILE, (limit, hard))

    def click_new_game(self):
        left, top, width, height = soak.MAIN_BUTTONS["Commencement"]
        geometry = self.x.geometry(self.main)
        menu_height = geometry[3] - soak.CLIENT_HEIGHT if geometry else 0
        self.x.click(self.main, left + width // 2, menu_height + top + height // 2)

    def box_after_new_game(self, seconds=10):
        """Clicks "Commencement" and returns the window that comes up, or fails."""
        self.click_new_game()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                fail("the program ended (status %d) instead of showing a box: %s"
                     % (self.process.returncode, self.process.stderr.read().decode(errors="replace")))
            boxes = self.other_windows()
            if boxes:
                # Painted once mapped; give the paint its moment.
                time.sleep(0.5)
                return boxes[0]
            time.sleep(0.1)
        fail("no box appeared within %d s of \"Commencement\"" % seconds)

    def close_with_return(self, box, seconds=5):
        self.x.activate(box)
        self.x.key("Return")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if box not in self.x.windows_of(self.process.pid):
                return
            time.sleep(0.1)
        fail("Return did not close the box within %d s" % seconds)

    def end(self):
        """Closes the main window as its close box does; the program must end with status 0."""
        self.x.ask_to_close(self.main)
        try:
            status = self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("the program did not end within 20 s of its window being closed")
        if status != 0:
            fail("the program ended with status %d: %s" % (status, self.process.stderr.read().decode(errors="replace")))

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def pixels(self, window):
        """The window's picture as rows of (r, g, b), or fails."""
        geometry = self.x.geometry(window)
        result = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "rgb:-"],
                                env=self.x.env, capture_output=True, timeout=20)
        if result.returncode != 0 or not geometry:
            fail("no picture of window %#x" % window)
        width, height = geometry[2], geometry[3]
        data = result.stdout
        if len(data) < width * height * 3:
            fail("a short picture of window %#x" % window)
        return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def painted_box(pixels):
    """Whether a box's picture is painted: a light face with dark text and a red error icon, where
    an unpainted window is one flat colour."""
    flat = [p for row in pixels for p in row]
    light = sum(1 for r, g, b in flat if r + g + b > 600)
    dark = sum(1 for r, g, b in flat if r + g + b < 200)
    red = sum(1 for r, g, b in flat if r > 150 and g < 80 and b < 80)
    return light > len(flat) / 2 and dark > 50 and red > 50


def check_used_up(scratch, program, data, desktop):
    session = Session(scratch, program, desktop)
    with open(data, "rb") as source, open(os.path.join(session.folder, "countries.txt"), "wb") as target:
        target.write(source.read())
    session.start()
    try:
        if session.wait_for_main_window() is None:
            fail("the program ended at start: %s" % session.process.stderr.read().decode(errors="replace"))
        limit = session.lowest_free_descriptor()
        session.set_limit(limit)
        kept = None
        for attempt in range(1, 4):
            box = session.box_after_new_game()
            if session.x.name(box) != "quorvane":
                fail("the box is titled %r, not the application's title" % session.x.name(box))
            pixels = session.pixels(box)
            if not painted_box(pixels):
                subprocess.run(["import", "-window", "root", os.path.join(scratch, "unpainted.png")],
                               env=session.x.env)
                fail("box %d is not painted" % attempt)
            session.close_with_return(box)
            # The reserve is taken again: what the program holds is the same after every box.
            held = session.descriptors()
            if kept is not None and held != kept:
                fail("box %d left descriptors %s, the one before %s" % (attempt, held, kept))
            kept = held

        # Made larger with no descriptor free, the window still paints the new part.
        session.x.resize(session.main, 900, 700)
        time.sleep(1.0)
        pixels = session.pixels(session.main)
        corner = pixels[-20][-20]
        if corner != pixels[soak.CLIENT_HEIGHT][soak.CLIENT_WIDTH - 20]:
            fail("the enlarged part of the window is %s, not the window's background %s"
                 % (corner, pixels[soak.CLIENT_HEIGHT][soak.CLIENT_WIDTH - 20]))
        session.x.resize(session.main, soak.CLIENT_WIDTH, soak.CLIENT_HEIGHT + 20)

        session.set_limit(limit + 64)
        session.click_new_game()
        time.sleep(1.5)
        if session.other_windows():
            fail("the new game after the limit was raised failed: a box is shown")
        session.end()
    finally:
        session.stop()
    print("ok: three \"Trop de fichiers ouverts\" boxes at limit %d painted and closed, the game went on" % limit)


def check_smallest_limit(scratch, program, desktop):
    session = Session(scratch, program, desktop)
    named = None
    # With only the three standard descriptors the dynamic loader cannot open the libraries.
    limit = 4
    while True:
        session.start(limit)
        try:
            _, stderr = session.process.communicate(timeout=3)
            lines = stderr.decode().splitlines()
        except subprocess.TimeoutExpired:
            # Still running: it started.
            break
        if session.process.returncode != 1 or len(lines) != 1 or not lines[0].startswith(LIMIT_LINE_START):
            fail("under a limit of %d the program ended with status %d and said %r"
                 % (limit, session.process.returncode, lines))
        figure = int(lines[0].rsplit("ulimit -n ", 1)[1].rstrip(").").strip())
        if named is not None and figure != named:
            fail("the program named %d as its smallest limit, then %d" % (named, figure))
        named = figure
        limit += 1
        if limit > 256:
            fail("the program did not start under any limit up to 256")
    try:
        if named is None:
            fail("the program started under a limit of 4")
        if limit != named:
            fail("the program named %d as its smallest limit but started under %d" % (named, limit))
        if session.wait_for_main_window() is None:
            fail("under a limit of %d the program ended: %s" % (limit, session.process.stderr.read().decode()))
        # There is no countries.txt: the box says so.
        box = session.box_after_new_game()
        if not painted_box(session.pixels(box)):
            fail("under a limit of %d the failure box is not painted" % limit)
        session.close_with_return(box)
        session.end()
    finally:
        session.stop()
    print("ok: below %d open files the program says so in one line and exits 1; at %d it plays" % (named, named))


def main():
    case, program = sys.argv[1], os.path.abspath(sys.argv[2])
    for tool in ("Xvfb", "openbox", "xdotool", "wmctrl", "import", "xprop", "xwininfo"):
        if subprocess.run(["sh", "-c", "command -v " + tool], capture_output=True).returncode != 0:
            print("skipped: %s is not installed" % tool)
            sys.exit(77)
    scratch = tempfile.mkdtemp(prefix="quorvane-open-files-")
    desktop = soak.VirtualDesktop(scratch)
    try:
        if case == "used-up":
            check_used_up(scratch, program, os.path.abspath(sys.argv[3]), desktop)
        elif case == "smallest-limit":
            check_smallest_limit(scratch, program, desktop)
        else:
            fail("unknown case " + case)
    finally:
        desktop.close()
        subprocess.run(["rm", "-rf", "--", scratch])


if __name__ == "__main__":
    main()
