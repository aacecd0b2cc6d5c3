# SPDX-License-Identifier: MIT
"""A desktop of its own for the screen reader tests: a virtual X server, a window manager and a
D-Bus session, from which the accessibility bus and its registry start on demand."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SESSION_MARK = "QUORVANE_ATSPI_TEST_SESSION"


def wait_until(probe, seconds):
    """The first true value of probe() within the time, else None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    return None


def start_x_server(folder):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        raise SystemExit("Xvfb did not report its display")
    return server, ":" + number.decode().strip()


def root_property(display, name):
    result = subprocess.run(["xprop", "-display", display, "-root", name], capture_output=True, text=True,
                            check=False)
    return result.returncode == 0 and "not found" not in result.stdout and "no such atom" not in result.stdout


def stop(processes):
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def inside_session():
    return os.environ.get(SESSION_MARK) == "1"


def run_in_session(prepare_environment=None):
    """Runs this script again inside a desktop of its own and returns its exit status. HOME and
    XDG_RUNTIME_DIR are fresh folders; prepare_environment(environment, home) may add to the
    environment before the session starts."""
    home = tempfile.mkdtemp(prefix="quorvane-atspi-home-")
    runtime = tempfile.mkdtemp(prefix="quorvane-atspi-run-")
    os.chmod(runtime, 0o700)
    processes = []
    try:
        x_server, display = start_x_server(home)
        processes.append(x_server)
        environment = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime, **{SESSION_MARK: "1"})
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                     "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "SPEECHD_ADDRESS"):
            environment.pop(name, None)
        if prepare_environment is not None:
            prepare_environment(environment, home)
        # A window manager gives the game the keyboard focus, as on a desktop.
        processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=environment, cwd=home,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if wait_until(lambda: root_property(display, "_NET_SUPPORTING_WM_CHECK"), 20) is None:
            print("FAIL: gave up waiting for the window manager")
            return 1
        return subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv, env=environment,
                              check=False).returncode
    finally:
        stop(processes)
        shutil.rmtree(runtime, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)
