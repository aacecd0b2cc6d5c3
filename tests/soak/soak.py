#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Soaks the real game program under random user input.

Starts the program (built with AddressSanitizer and UndefinedBehaviorSanitizer) on its own
virtual X server under openbox, in a scratch folder holding a data file, and for a set time
sends it random clicks, menu choices, keys, typing and resizes, while it swaps countries.txt
and transmis.txt for files the program must cope with. It reports, and exits with status 1 on:

- the program ending, unless the soak closed the main window on purpose (it then restarts it);
- any sanitizer report;
- a main window that stops answering: a click on a button that changes nothing for 2 s, or
  its other windows refusing to close;
- resident memory growing by more than 10 % (--memory-limit) after an instance's first minute,
  measured each time the soak has brought the program back to its main window alone, at its own
  size.

With --one-instance the soak never closes the main window, so that one instance lives the whole
run and its memory growth, from the end of its first minute to the end of the run, is the run's
own figure. The swaps also make transmis.txt a FIFO that nobody reads and countries.txt a file
that never ends (--no-blocking-files leaves those two out).

The seed is printed; the same seed gives the same sequence of actions and files (timing may
still differ, so a finding is replayed best with the action log the report ends with).
Run as root, the program runs as the unprivileged user nobody, so that a read-only
transmis.txt is really refused.
"""

import argparse
import collections
import hashlib
import os
import pwd
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

MAIN_CAPTION = "Quorvane"
REPARTITIONS_CAPTION = "Repartitions"
HELP_CAPTION = "Aide de Quorvane"
CLIENT_WIDTH, CLIENT_HEIGHT = 486, 280

# Push buttons of the main window: caption and rectangle in the client area (below the menu bar).
MAIN_BUTTONS = {
    "Vue 1": (0, 80, 49, 17),
    "Vue 2": (0, 104, 49, 17),
    "manuel pur": (96, 207, 57, 17),
    "Je regarde un pays ": (129, 81, 177, 17),
    "Commencement": (344, 151, 81, 33),
    "Droits d'auteur gratuits": (312, 56, 129, 33),
    "manuel et automate": (168, 208, 105, 18),
    "automate pur": (288, 207, 97, 17),
}
# Text panels of the main window.
MAIN_PANELS = {
    "Memo1": (32, 8, 81, 66),
    "Memo2": (119, 8, 82, 67),
    "Memo5": (56, 143, 250, 58),
    "Memo6": (248, 8, 41, 33),
    "Memo7": (129, 97, 281, 48),
}
VISUALISATION = (96, 8, 249, 25)
REPARTITIONS_PANEL = (24, 40, 377, 225)
# Letters of the menu captions, among which the menus' access letters are chosen.
MENU_LETTERS = sorted(set("afriqueamerique" + "asieeuropeoceanie"))

RESPONSE_LIMIT = 2.0
CLOSE_LIMIT = 8.0
MEMORY_GROWTH_LIMIT = 0.10
MEMORY_SETTLING = 60.0
MEMORY_SAMPLES = 5


class Finding(Exception):
    pass


def log(message):
    print(message, flush=True)


class VirtualDesktop:
    """Xvfb with openbox, both ended when the soak ends."""

    def __init__(self, scratch):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise RuntimeError("Xvfb did not report a display in time")
            chunk = os.read(read_end, 32)
            if not chunk:
                raise RuntimeError("Xvfb ended before reporting a display")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.window_manager = None
        try:
            # openbox with its system configuration, whatever the user running the soak has set.
            home = os.path.join(scratch, "wm-home")
            os.makedirs(home)
            wm_env = dict(os.environ, DISPLAY=self.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
            self.window_manager = subprocess.Popen(["openbox"], env=wm_env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 20
            while self.xprop_root("_NET_SUPPORTING_WM_CHECK") is None:
                if time.monotonic() > deadline or self.window_manager.poll() is not None:
                    raise RuntimeError("openbox did not start")
                time.sleep(0.1)
        except BaseException:
            self.close()
            raise

    def xprop_root(self, name):
        result = subprocess.run(["xprop", "-display", self.name, "-root", name], capture_output=True, text=True)
        if result.returncode != 0 or "not found" in result.stdout or "no such atom" in result.stdout:
            return None
        return result.stdout

    def close(self):
        for process in (self.window_manager, self.server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class X:
    """The few X requests the soak needs, through xdotool, wmctrl and ImageMagick's import."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *arguments, timeout=10):
        try:
            result = subprocess.run(list(arguments), env=self.env, capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        return result.stdout if result.returncode == 0 else None

    def windows_of(self, pid):
        out = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid))
        return [int(line) for line in out.split()] if out else []

    def all_windows_of(self, pid):
        out = self.run("xdotool", "search", "--pid", str(pid))
        return [int(line) for line in out.split()] if out else []

    def name(self, window):
        out = self.run("xdotool", "getwindowname", str(window))
        return None if out is None else out.rstrip("\n")

    def override_redirect(self, window):
        """Whether a window bypasses the window manager, as menus do; set when it is created."""
        out = self.run("xwininfo", "-id", str(window))
        return None if out is None else "Override Redirect State: yes" in out

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, or None once it is gone."""
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(window))
        if not out:
            return None
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        try:
            return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])
        except (KeyError, ValueError):
            return None

    def active(self):
        out = self.run("xdotool", "getactivewindow")
        return int(out) if out and out.strip().isdigit() else None

    def click(self, window, x, y, button=1):
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", str(button))

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "4", "--", text)

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", str(window), timeout=3)

    def resize(self, window, width, height):
        self.run("xdotool", "windowsize", str(window), str(width), str(height))

    def unmaximise(self, window):
        self.run("wmctrl", "-i", "-r", hex(window), "-b", "remove,maximized_vert,maximized_horz")

    def maximise(self, window):
        self.run("wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz")

    def ask_to_close(self, window):
        # What the close box does: the window manager sends WM_DELETE_WINDOW.
        self.run("wmctrl", "-i", "-c", hex(window))

    def picture(self, window):
        """A digest of what a window shows, or None once it is gone."""
        try:
            result = subprocess.run(["import", "-silent", "-window", str(window), "rgb:-"], env=self.env,
                                    capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            return None
        if result.returncode != 0 or not result.stdout:
            return None
        return hashlib.sha1(result.stdout).hexdigest()


class DataFiles:
    """Puts in the game's folder the countries.txt and transmis.txt that the next action meets."""

    def __init__(self, folder, sample, rng, owner):
        self.folder = folder
        self.rng = rng
        self.owner = owner
        with open(sample, "rb") as f:
            self.sample = f.read()
        self.countries = os.path.join(folder, "countries.txt")
        self.transmis = os.path.join(folder, "transmis.txt")
        self.put_countries("valid", self.sample)

    def clear(self, path):
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.unlink(path)

    def give(self, path):
        if self.owner is not None:
            os.chown(path, self.owner[0], self.owner[1])

    def write_replacing(self, path, data, mode=0o644):
        # Written beside, then renamed over, so the game never reads a half-written file.
        partial = path + ".new"
        with open(partial, "wb") as f:
            f.write(data)
        os.chmod(partial, mode)
        self.give(partial)
        if os.path.isdir(path):
            shutil.rmtree(path)
        os.replace(partial, path)

    def put_countries(self, kind, data=None):
        if kind == "missing":
            self.clear(self.countries)
        elif kind == "directory":
            self.clear(self.countries)
            os.mkdir(self.countries)
            self.give(self.countries)
        else:
            self.write_replacing(self.countries, data)
        return kind

    def mutated_sample(self):
        rng = self.rng
        lines = self.sample.split(b"\n")
        choice = rng.randrange(9)
        if choice == 0:  # cut anywhere
            return self.sample[:rng.randrange(len(self.sample))]
        if choice == 1:  # random bytes
            return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 4000)))
        if choice == 2:  # a number replaced by a word, a sign or a huge figure
            at = rng.randrange(len(lines))
            words = lines[at].split(b" ")
            words[rng.randrange(len(words))] = rng.choice(
                [b"abc", b"-", b"+", b"1e999", b"-1e999", b"9" * 400, b"0x10", b"1.5.3", b"nan", b"inf", b"."])
            lines[at] = b" ".join(words)
            return b"\n".join(lines)
        if choice == 3:  # zeros, negatives, huge and tiny figures, which the arithmetic must survive
            return b"\n".join(
                b" ".join(rng.choice([b"0", b"-0", b"-1", b"1e308", b"1e-308", w]) if w[:1].isdigit() else w
                          for w in line.split(b" "))
                for line in lines)
        if choice == 4:  # line ends changed
            return self.sample.replace(b"\n", rng.choice([b"\r\n", b"\r", b"\n\n", b"\x1a\n"]))
        if choice == 5:  # the last lines missing
            return b"\n".join(lines[: max(0, len(lines) - rng.randrange(1, 30))])
        if choice == 6:  # a very long line
            return b"x" * rng.randrange(10000, 2000000) + b"\n" + self.sample
        if choice == 7:  # a stray NUL or control byte
            data = bytearray(self.sample)
            data[rng.randrange(len(data))] = rng.choice([0, 26, 9, 12, 255])
            return bytes(data)
        # digits changed at random: still twelve numbers a record
        data = bytearray(self.sample)
        for _ in range(rng.randrange(1, 50)):
            at = rng.randrange(len(data))
            if chr(data[at]).isdigit():
                data[at] = ord(str(rng.randrange(10)))
        return bytes(data)

    def swap_countries(self, blocking):
        kinds = ["valid", "valid", "valid", "mutated", "mutated", "empty", "missing", "directory", "fifo"]
        kind = self.rng.choice(kinds + (["endless"] if blocking else []))
        if kind == "fifo":
            # Opened with no writer: it reads as an empty file.
            self.clear(self.countries)
            os.mkfifo(self.countries)
            self.give(self.countries)
            return kind
        if kind == "endless":
            self.clear(self.countries)
            os.symlink("/dev/zero", self.countries)
            return kind
        if kind == "valid":
            return self.put_countries(kind, self.sample)
        if kind == "mutated":
            return self.put_countries(kind, self.mutated_sample())
        if kind == "empty":
            return self.put_countries(kind, b"")
        return self.put_countries(kind)

    def swap_transmis(self, blocking):
        kind = self.rng.choice(["missing", "writable", "read-only", "directory"] + (["fifo"] if blocking else []))
        self.clear(self.transmis)
        if kind == "fifo":
            # Nobody reads it.
            os.mkfifo(self.transmis)
            self.give(self.transmis)
        elif kind == "writable":
            self.write_replacing(self.transmis, b"")
        elif kind == "read-only":
            self.write_replacing(self.transmis, b"a player's file\r\n", mode=0o444)
        elif kind == "directory":
            os.mkdir(self.transmis)
            self.give(self.transmis)
        return kind


class Game:
    """One running instance of the program."""

    def __init__(self, program, folder, display, sanitizer_logs, suppressions, user, quarantine_mb, asan_options,
                 memory_limit, environment):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": folder,
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "fr_FR.UTF-8",
            # A small quarantine keeps the allocator's own memory from passing for a leak.
            "ASAN_OPTIONS": "detect_leaks=1:quarantine_size_mb=%d:log_path=%s%s" % (
                quarantine_mb, os.path.join(sanitizer_logs, "asan"), ":" + asan_options if asan_options else ""),
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1:log_path=" + os.path.join(sanitizer_logs, "ubsan"),
            "LSAN_OPTIONS": "print_suppressions=0" + (":suppressions=" + suppressions if suppressions else ""),
        }
        env.update(environment)
        symbolizer = shutil.which("llvm-symbolizer")
        if symbolizer:
            env["ASAN_SYMBOLIZER_PATH"] = symbolizer
        command = [program]
        if user is not None:
            command = ["setpriv", "--reuid=%d" % user[0], "--regid=%d" % user[1], "--clear-groups", "--"] + command
        self.process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.stderr_tail = collections.deque(maxlen=40)
        os.set_blocking(self.process.stderr.fileno(), False)
        self.pid = self.process.pid
        self.started = time.monotonic()
        self.main = None
        self.menu_height = 0
        self.idle_memory = []
        self.planted_baseline = None
        self.rss_peak = 0
        self.memory_recorded = False
        self.memory_limit = memory_limit

    def drain_stderr(self):
        try:
            while True:
                chunk = self.process.stderr.read()
                if not chunk:
                    break
                self.stderr_tail.extend(chunk.decode(errors="replace").splitlines())
        except (BlockingIOError, ValueError):
            pass

    def memory_kib(self):
        """(resident, resident less the memory shared with the X server), or None once gone.

        The shared part holds the windows' pictures, whose size follows the windows', so it is
        left out of the growth that is watched."""
        values = {}
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    key, _, rest = line.partition(":")
                    if key in ("VmRSS", "RssShmem"):
                        values[key] = int(rest.split()[0])
        except (OSError, ValueError, IndexError):
            return None
        if "VmRSS" not in values:
            return None
        return values["VmRSS"], values["VmRSS"] - values.get("RssShmem", 0)

    def sample_memory(self):
        """Follows the peak; returns the memory as memory_kib does."""
        memory = self.memory_kib()
        if memory is not None:
            self.rss_peak = max(self.rss_peak, memory[0])
        return memory

    def sample_idle_memory(self):
        """Memory taken when only the main window is open, at its own size: an open box or a larger
        window holds more memory without any leak."""
        memory = self.sample_memory()
        if memory is not None:
            self.idle_memory.append((time.monotonic() - self.started, memory[1]))

    def memory_growth(self):
        """(early, late, span in seconds): the lowest idle samples of the first and of the last fifth
        of the samples after the first minute (five at least), and the time between the middles of
        the two groups, or None while there are too few to compare.

        The lowest, since the memory of a program that allocates and frees as it is clicked moves
        up and down by several percent, and the allocator keeps a large block it freed for a while
        before it gives it back: a leak raises the floor, a block held for a while does not."""
        samples = [(age, kib) for age, kib in self.idle_memory if age >= MEMORY_SETTLING]
        if self.planted_baseline is not None and self.idle_memory:
            return self.planted_baseline, min(kib for _, kib in self.idle_memory[-MEMORY_SAMPLES:]), 0.0
        if len(samples) < 2 * MEMORY_SAMPLES:
            return None
        group = max(MEMORY_SAMPLES, len(samples) // 5)
        early, late = samples[:group], samples[-group:]
        return (min(kib for _, kib in early), min(kib for _, kib in late),
                statistics.median(age for age, _ in late) - statistics.median(age for age, _ in early))

    def check_memory(self):
        growth = self.memory_growth()
        if growth and growth[1] > growth[0] * (1 + self.memory_limit):
            raise Finding("resident memory grew from %d KiB after the first minute to %d KiB (pid %d)"
                          % (growth[0], growth[1], self.pid))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.drain_stderr()


class Soak:
    def __init__(self, args):
        self.args = args
        self.seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2**32)
        self.rng = random.Random(self.seed)
        self.scratch = tempfile.mkdtemp(prefix="quorvane-soak-")
        os.chmod(self.scratch, 0o755)
        self.user = None
        if os.geteuid() == 0:
            entry = pwd.getpwnam(args.user)
            self.user = (entry.pw_uid, entry.pw_gid)
        self.folder = os.path.join(self.scratch, "partie")
        self.sanitizer_logs = os.path.join(self.scratch, "sanitizer-logs")
        for folder in (self.folder, self.sanitizer_logs):
            os.mkdir(folder)
            if self.user:
                os.chown(folder, *self.user)
        # The account the game runs as may not reach the build tree: it gets its own copies.
        self.program = os.path.join(self.scratch, "quorvane")
        shutil.copy2(args.program, self.program)
        os.chmod(self.program, 0o755)
        self.suppressions = None
        if args.suppressions:
            self.suppressions = os.path.join(self.scratch, "leak-suppressions.txt")
            shutil.copy(args.suppressions, self.suppressions)
            os.chmod(self.suppressions, 0o644)
        self.files = DataFiles(self.folder, args.data, self.rng, self.user)
        self.desktop = None
        self.x = None
        self.game = None
        self.actions = 0
        self.restarts = 0
        self.probes = 0
        self.peak_rss = 0
        self.findings = []
        self.history = collections.deque(maxlen=40)
        self.memory_records = []
        self.close_requested_at = None
        self.kinds = {}
        self.actions_at_settling = None

    # --- the program's windows

    def classify(self, window):
        if window == self.game.main:
            return "main"
        kind = self.kinds.get(window)
        if kind is None:
            name = self.x.name(window)
            unmanaged = self.x.override_redirect(window)
            if name is None or unmanaged is None:
                return None
            if unmanaged:
                kind = "popup"
            elif name == REPARTITIONS_CAPTION:
                kind = "repartitions"
            elif name == HELP_CAPTION:
                kind = "help"
            else:
                # The failure box bears the application title, the program's name.
                kind = "box"
            self.kinds[window] = kind
        return kind

    def windows(self):
        """The program's viewable windows, by kind."""
        found = collections.defaultdict(list)
        ids = self.x.windows_of(self.game.pid)
        for window in ids:
            kind = self.classify(window)
            if kind:
                found[kind].append(window)
        for gone in set(self.kinds) - set(ids):
            del self.kinds[gone]
        return found

    def start_game(self):
        self.game = Game(self.program, self.folder, self.desktop.name, self.sanitizer_logs, self.suppressions,
                         self.user, self.args.quarantine_mb, self.args.asan_options,
                         self.args.memory_limit / 100.0, dict(self.args.environment))
        deadline = time.monotonic() + 60
        while self.game.main is None:
            self.check_exit()
            for window in self.x.windows_of(self.game.pid):
                geometry = self.x.geometry(window)
                if self.x.name(window) == MAIN_CAPTION and geometry and geometry[2] == CLIENT_WIDTH:
                    self.game.main = window
                    self.game.menu_height = geometry[3] - CLIENT_HEIGHT
            if time.monotonic() > deadline:
                raise Finding("the main window did not appear within 60 s")
            time.sleep(0.1)
        self.kinds = {}
        self.close_requested_at = None

    # --- detectors

    def sanitizer_reports(self):
        reports = []
        for name in sorted(os.listdir(self.sanitizer_logs)):
            path = os.path.join(self.sanitizer_logs, name)
            if os.path.getsize(path) > 0:
                with open(path, errors="replace") as f:
                    reports.append((name, f.read()))
        return reports

    def check_sanitizers(self):
        reports = self.sanitizer_reports()
        if reports:
            # A report is written while the program dies: let it finish.
            try:
                self.game.process.wait(15)
            except subprocess.TimeoutExpired:
                pass
            time.sleep(0.5)
            name, text = self.sanitizer_reports()[0]
            raise Finding("sanitizer report %s:\n%s" % (name, "\n".join(text.splitlines()[:80])))

    def check_exit(self):
        status = self.game.process.poll()
        if status is None:
            return
        self.game.drain_stderr()
        # The exit handlers may still be writing a leak report.
        self.check_sanitizers()
        on_purpose = self.close_requested_at is not None and time.monotonic() - self.close_requested_at < 10
        if status == 0 and on_purpose:
            self.restarts += 1
            self.record_memory()
            self.game.check_memory()
            self.history.append("-- restart after the main window was closed")
            self.start_game()
            return
        raise Finding("the program ended with %s%s\nits last messages:\n%s" % (
            describe_status(status), " without being asked to" if not on_purpose else "",
            "\n".join(self.game.stderr_tail)))

    def close_others(self):
        """Closes every window but the main one; the main window must take input once they are gone."""
        deadline = time.monotonic() + CLOSE_LIMIT
        while True:
            self.check_exit()
            found = self.windows()
            others = [w for kind, ws in found.items() if kind != "main" for w in ws]
            if not others:
                return
            if time.monotonic() > deadline:
                raise Finding("the program's windows did not close within %.0f s: %s" % (
                    CLOSE_LIMIT, ", ".join("%s %#x" % (k, w) for k, ws in found.items() for w in ws)))
            # Escape closes a menu, and a box that has the focus.
            self.x.key("Escape")
            # The last opened lies on top; the ones beneath are blocked until it closes.
            for kind in ("box", "help", "repartitions"):
                for window in found.get(kind, []):
                    self.x.ask_to_close(window)
            time.sleep(0.2)

    def probe(self):
        """Clicks two buttons of the main window whose effects differ and waits for the change.

        The credits fill every panel, and the country view then rewrites Memo5 (or fails with a
        box): a window that answers changes its picture. A click can be spent on something the
        soak did just before (a late keystroke that opened a menu, say), so an unchanged picture is
        tried once more from the start before it counts as a window that stopped answering."""
        self.probes += 1
        for attempt in (1, 2):
            self.close_others()
            main = self.game.main
            self.x.unmaximise(main)
            self.x.resize(main, CLIENT_WIDTH, CLIENT_HEIGHT + self.game.menu_height)
            self.x.activate(main)
            self.click_button("Droits d'auteur gratuits")
            before = self.settled_picture(main)
            self.click_button("Je regarde un pays ")
            if self.changes_within(main, before, RESPONSE_LIMIT):
                self.close_others()
                self.game.sample_idle_memory()
                if self.args.memory_trace:
                    log("%7.1f s, %d actions: %s KiB" % (time.monotonic() - self.game.started, self.actions,
                                                         self.game.sample_memory()))
                return
            self.history.append("-- probe %d: no change after a click on \"Je regarde un pays \"" % attempt)
        self.check_exit()
        raise Finding("the main window stopped answering: a click on \"Je regarde un pays \" changed nothing "
                      "for %.0f s, twice\nthe program's windows: %s" % (RESPONSE_LIMIT, self.describe_windows()))

    def changes_within(self, window, before, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.check_exit()
            if self.x.picture(window) != before or len(self.x.windows_of(self.game.pid)) > 1:
                return True
            time.sleep(0.1)
        return False

    def describe_windows(self):
        """Every window of the program, viewable or not: a modal window that is not viewable would
        block the main one for good."""
        described = []
        for window in self.x.all_windows_of(self.game.pid):
            info = self.x.run("xwininfo", "-id", str(window)) or ""
            state = next((line.split(":", 1)[1].strip() for line in info.splitlines() if "Map State" in line), "?")
            described.append("%#x %r %s" % (window, self.x.name(window), state))
        return "; ".join(described) or "none"

    def settled_picture(self, window):
        last = self.x.picture(window)
        deadline = time.monotonic() + RESPONSE_LIMIT
        while time.monotonic() < deadline:
            time.sleep(0.15)
            now = self.x.picture(window)
            if now == last:
                return now
            last = now
        return last

    # --- actions

    def click_button(self, caption):
        left, top, width, height = MAIN_BUTTONS[caption]
        self.x.click(self.game.main, left + width // 2, self.game.menu_height + top + height // 2)

    def random_point(self, window):
        geometry = self.x.geometry(window)
        if not geometry:
            return None
        return self.rng.randrange(max(1, geometry[2])), self.rng.randrange(max(1, geometry[3]))

    def target(self, found, kinds, fallback=None):
        candidates = [w for kind in kinds for w in found.get(kind, [])]
        return self.rng.choice(candidates) if candidates else fallback

    def act(self):
        found = self.windows()
        rng = self.rng
        roll = rng.random()
        main = self.game.main
        menu_height = self.game.menu_height
        if roll < 0.16:
            caption = rng.choice(list(MAIN_BUTTONS))
            self.click_button(caption)
            return "click button %r" % caption
        if roll < 0.30:
            window = self.target(found, ["main", "repartitions", "box", "help", "popup"])
            point = window and self.random_point(window)
            if not point:
                return "click: no window"
            self.x.click(window, *point)
            return "click %s at %d,%d" % (self.classify(window), *point)
        if roll < 0.40:
            # A menu by the mouse: its title in the menu bar, then an item of the drop-down.
            x = rng.randrange(0, 320)
            self.x.click(main, x, menu_height // 2)
            time.sleep(0.05)
            popup = self.target(self.windows(), ["popup"])
            if popup and rng.random() < 0.8:
                point = self.random_point(popup)
                if point:
                    self.x.click(popup, *point)
                    return "menu bar at %d, then item at %d,%d" % (x, *point)
            return "menu bar at %d" % x
        if roll < 0.48:
            # A menu by the keyboard: Alt and an access letter, arrows, Return or Escape.
            letter = rng.choice(MENU_LETTERS)
            keys = ["alt+" + letter] + [rng.choice(["Down", "Up", "Left", "Right"]) for _ in range(rng.randrange(6))]
            keys.append(rng.choice(["Return", "Return", "Escape", "space"]))
            self.x.key(*keys)
            return "keys " + " ".join(keys)
        if roll < 0.58:
            key = rng.choice(["ctrl+p", "ctrl+r", "F1", "Escape", "Return", "space", "Tab", "shift+Tab"])
            self.x.key(key)
            return "key " + key
        if roll < 0.64:
            window = self.target(found, ["repartitions", "box", "help"])
            if window is None:
                return "alt+F4: no window but the main one"
            if self.args.one_instance:
                # The window manager's close, aimed at that window: a keystroke could reach the main
                # window if this one went just now.
                self.x.ask_to_close(window)
                return "close box of %s" % self.classify(window)
            self.x.activate(window)
            if self.x.active() != window:
                # Gone meanwhile: the keystroke would close the main window instead.
                return "alt+F4: %s no longer there" % self.classify(window)
            # Should the window go just now, the keystroke reaches the main window and ends the program
            # on purpose.
            self.close_requested_at = time.monotonic()
            self.x.key("alt+F4")
            return "alt+F4 on %s" % self.classify(window)
        if roll < 0.70:
            window = self.target(found, ["repartitions"])
            if window is None:
                self.x.key(rng.choice(["ctrl+p", "ctrl+r"]))
                return "export key to open Repartitions"
            left, top, width, height = VISUALISATION if rng.random() < 0.7 else REPARTITIONS_PANEL
            self.x.click(window, left + rng.randrange(width), top + rng.randrange(height))
            return "click in Repartitions"
        if roll < 0.78:
            window = self.target(found, ["main", "repartitions"], main)
            if window == main:
                name, (left, top, width, height) = rng.choice(list(MAIN_PANELS.items()))
                self.x.click(main, left + rng.randrange(width), menu_height + top + rng.randrange(height))
            else:
                name = "Repartitions panel"
                left, top, width, height = REPARTITIONS_PANEL
                self.x.click(window, left + rng.randrange(width), top + rng.randrange(height))
            text = "".join(rng.choice("abcdefghij klmnop 0123456789-.,éàç\n") for _ in range(rng.randrange(1, 40)))
            self.x.type_text(text)
            return "typed %r into %s" % (text, name)
        if roll < 0.84:
            window = self.target(found, ["main", "repartitions"], main)
            if rng.random() < 0.15:
                self.x.maximise(window)
                return "maximise %s" % self.classify(window)
            self.x.unmaximise(window)
            width, height = rng.randrange(60, 1100), rng.randrange(40, 900)
            self.x.resize(window, width, height)
            return "resize %s to %dx%d" % (self.classify(window), width, height)
        if roll < 0.93:
            return "countries.txt " + self.files.swap_countries(self.args.blocking_files)
        if roll < 0.9992 or self.args.one_instance:
            return "transmis.txt " + self.files.swap_transmis(self.args.blocking_files)
        # Rarely (every few minutes), the main window itself is closed and the soak restarts the
        # program: often enough to try the end and a fresh start, seldom enough that most
        # instances outlive the first minute after which their memory is watched.
        self.close_requested_at = time.monotonic()
        if rng.random() < 0.5:
            self.x.activate(main)
            self.x.key("alt+F4")
            return "alt+F4 on the main window"
        self.x.ask_to_close(main)
        return "close box of the main window"

    # --- the run

    def run(self):
        log("== soak: seed %d, %d s, program %s%s" % (
            self.seed, self.args.seconds, self.args.program,
            ", as %s" % self.args.user if self.user else ""))
        self.desktop = VirtualDesktop(self.scratch)
        self.x = X(self.desktop.name)
        try:
            self.start_game()
            end = time.monotonic() + self.args.seconds
            next_probe = time.monotonic() + self.args.probe_interval
            next_memory = time.monotonic()
            inject_at = time.monotonic() + self.args.seconds / 2 if self.args.inject else None
            while time.monotonic() < end:
                if inject_at and time.monotonic() >= inject_at:
                    self.inject()
                    inject_at = None
                action = self.act()
                self.history.append(action)
                self.actions += 1
                if self.actions_at_settling is None and time.monotonic() - self.game.started >= MEMORY_SETTLING:
                    self.actions_at_settling = self.actions
                if self.args.verbose:
                    log("%7.2f %s" % (self.args.seconds - (end - time.monotonic()), action))
                if self.args.screenshots and self.actions % 10 == 0:
                    self.x.run("import", "-silent", "-window", "root",
                               os.path.join(self.args.screenshots, "%05d.png" % self.actions))
                time.sleep(self.rng.uniform(0.01, 0.08))
                self.game.drain_stderr()
                self.check_exit()
                self.check_sanitizers()
                if time.monotonic() >= next_memory:
                    self.game.sample_memory()
                    next_memory = time.monotonic() + 1
                if time.monotonic() >= next_probe:
                    self.probe()
                    next_probe = time.monotonic() + self.args.probe_interval
            self.probe()
            # The exit first, so that LeakSanitizer's report on it is not lost to a memory finding.
            self.end_game()
            self.game.check_memory()
        except Finding as finding:
            self.findings.append(str(finding))
        finally:
            if self.game:
                self.record_memory()
                self.game.stop()
            self.desktop.close()
        self.report()
        if self.args.keep:
            log("== soak: the game's folder and the sanitizer logs are kept in " + self.scratch)
        else:
            shutil.rmtree(self.scratch, ignore_errors=True)
        return 1 if self.findings else 0

    def end_game(self):
        """Closes the program as a player would, so that its exit (and leak check) is checked too."""
        self.close_others()
        self.close_requested_at = time.monotonic()
        self.x.ask_to_close(self.game.main)
        try:
            status = self.game.process.wait(60)
        except subprocess.TimeoutExpired:
            raise Finding("the program did not end within 60 s of its main window being closed")
        self.check_sanitizers()
        if status != 0:
            self.game.drain_stderr()
            raise Finding("the program ended with %s when its main window was closed\n%s" % (
                describe_status(status), "\n".join(self.game.stderr_tail)))

    def record_memory(self):
        game = self.game
        if game.memory_recorded:
            return
        game.memory_recorded = True
        self.peak_rss = max(self.peak_rss, game.rss_peak)
        lived = time.monotonic() - game.started
        growth = game.memory_growth()
        if growth:
            record = "pid %d, %.0f s: %d KiB after the first minute, %d KiB at the end (lowest idle samples, " \
                     "%+.2f %% in %.0f s)" % (
                game.pid, lived, growth[0], growth[1], 100.0 * (growth[1] / growth[0] - 1), growth[2])
            if self.args.one_instance and self.actions_at_settling is not None:
                actions = self.actions - self.actions_at_settling
                record += ", %d actions since the first minute, %+.2f KiB an action" % (
                    actions, (growth[1] - growth[0]) / max(1, actions))
            self.memory_records.append(record)
        else:
            self.memory_records.append("pid %d, %.0f s: too short-lived to compare its memory" % (game.pid, lived))

    def inject(self):
        """Plants a fault, to show that the soak reports it."""
        kind = self.args.inject
        self.history.append("-- injected: " + kind)
        if kind == "hang":
            os.kill(self.game.pid, signal.SIGSTOP)
        elif kind == "crash":
            os.kill(self.game.pid, signal.SIGKILL)
        elif kind == "segv":
            os.kill(self.game.pid, signal.SIGSEGV)
        elif kind == "sanitizer":
            with open(os.path.join(self.sanitizer_logs, "asan.%d" % self.game.pid), "a") as f:
                f.write("==%d==ERROR: AddressSanitizer: planted report\n" % self.game.pid)
        elif kind == "memory":
            memory = self.game.memory_kib()
            self.game.planted_baseline = max(1, memory[1] // 2) if memory else 1

    def report(self):
        log("== soak: %d actions, %d probes of the main window, %d restarts, peak resident memory %d KiB, "
            "%d findings (seed %d)" % (self.actions, self.probes, self.restarts, self.peak_rss, len(self.findings),
                                       self.seed))
        for record in self.memory_records:
            log("== soak: memory of " + record)
        for finding in self.findings:
            log("== soak: FINDING: " + finding)
        if self.findings:
            log("== soak: the last actions, oldest first:")
            for line in self.history:
                log("   " + line)


def describe_status(status):
    if status < 0:
        return "signal %s" % signal.Signals(-status).name
    return "status %d" % status


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True, help="the game built with the sanitizers")
    parser.add_argument("--data", required=True, help="a valid countries.txt")
    parser.add_argument("--suppressions", help="LeakSanitizer suppressions for system libraries")
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--probe-interval", type=float, default=10)
    parser.add_argument("--user", default="nobody", help="account the game runs as when the soak runs as root")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--quarantine-mb", type=int, default=4, help="AddressSanitizer's quarantine for freed memory")
    parser.add_argument("--asan-options", help="more AddressSanitizer options, a:b=c")
    parser.add_argument("--one-instance", action="store_true",
                        help="never close the main window: one instance lives the whole run")
    parser.add_argument("--memory-limit", type=float, default=100 * MEMORY_GROWTH_LIMIT,
                        help="growth of an instance's memory after its first minute that is a finding, in %%")
    parser.add_argument("--blocking-files", action=argparse.BooleanOptionalAction, default=True,
                        help="also swap in a FIFO nobody reads as transmis.txt and an endless countries.txt")
    parser.add_argument("--environment", action="append", default=[], metavar="NAME=VALUE",
                        type=lambda text: tuple(text.split("=", 1)),
                        help="set in the game's environment, for instance an allocator's tunables")
    parser.add_argument("--memory-trace", action="store_true", help="print the resident memory now and then")
    parser.add_argument("--verbose", action="store_true", help="print every action")
    parser.add_argument("--screenshots", help="folder for a picture of the screen every ten actions")
    parser.add_argument("--inject", choices=["hang", "crash", "segv", "sanitizer", "memory"],
                        help="plant a fault half-way, to check that it is reported")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "wmctrl", "import", "xprop", "xwininfo", "setpriv"):
        if shutil.which(tool) is None:
            sys.exit("soak: %s is not installed" % tool)
    sys.exit(Soak(args).run())


if __name__ == "__main__":
    main()
