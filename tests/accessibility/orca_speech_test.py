#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The real game played by keys under the Orca screen reader, in French, hearing what Orca says.

Orca runs in a desktop of its own (a virtual X server, a window manager, a D-Bus session and
the accessibility bus), with speech-dispatcher on private settings and no sound card: what it
speaks is read from the speech lines of its debug log. The keys are sent with xdotool, as a
player presses them.

Usage: orca_speech_test.py GAME COUNTRIES_TXT [TRANSCRIPT]
Exits 77 (skipped) when Orca, speech-dispatcher or the French locale's sources are missing; the
transcript of what Orca said goes to TRANSCRIPT when given.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402

SKIPPED = 77
FRENCH = "fr_FR.UTF-8"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def missing_tools():
    """What this machine lacks for Orca to run at all, as one line, or None."""
    # Orca runs once for each user: one already running is someone's screen reader, or another
    # run of this test, and is never replaced.
    missing = [tool for tool in ("orca", "speech-dispatcher", "localedef", "xdotool", "Xvfb", "openbox",
                                 "dbus-run-session", "pgrep", "xprop") if shutil.which(tool) is None]
    if "pgrep" not in missing:
        running = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, check=False)
        if running.returncode == 0:
            return "a free Orca: one of this user's already runs and is left alone"
    if not os.path.isdir("/usr/lib/speech-dispatcher-modules") or not any(
            name in os.listdir("/usr/lib/speech-dispatcher-modules") for name in ("sd_dummy", "sd_espeak-ng")):
        missing.append("a speech-dispatcher output module")
    if not os.path.exists("/usr/share/i18n/locales/fr_FR"):
        missing.append("the fr_FR locale source (locales)")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        missing.append("libatspi's Python bindings")
    return ", ".join(missing) if missing else None


def private_settings(environment, home):
    """The French locale, speech-dispatcher and Orca, all on settings of this run only."""
    config = os.path.join(home, "config")
    environment.update(XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"), LANG=FRENCH, LANGUAGE="fr")
    environment.pop("LC_ALL", None)
    environment.pop("LC_MESSAGES", None)
    # A locale compiled for this run, so that neither root nor the system's locale list is needed.
    locales = os.path.join(home, "locale")
    os.makedirs(locales)
    compiled = subprocess.run(["localedef", "-i", "fr_FR", "-f", "UTF-8", os.path.join(locales, FRENCH)],
                              capture_output=True, text=True, check=False)
    if os.path.isdir(os.path.join(locales, FRENCH)):
        environment["LOCPATH"] = locales
    else:
        print("note: localedef failed (%s); the system's locales are used" % compiled.stderr.strip())
    # speech-dispatcher, started by Orca on demand, speaks into no sound card: its dummy module,
    # through libao's null driver.
    speechd = os.path.join(config, "speech-dispatcher")
    os.makedirs(speechd)
    modules = os.listdir("/usr/lib/speech-dispatcher-modules")
    module = "dummy" if "sd_dummy" in modules else "espeak-ng"
    with open(os.path.join(speechd, "speechd.conf"), "w", encoding="utf-8") as conf:
        conf.write('AddModule "%s" "sd_%s" "%s.conf"\nDefaultModule %s\nAudioOutputMethod "libao"\n'
                   'DefaultLanguage "fr"\n'
                   'LogLevel 1\nLogDir "%s"\nTimeout 5\n' % (module, module, module, module,
                                                             os.path.join(home, "speechd-log")))
    with open(os.path.join(home, ".libao"), "w", encoding="utf-8") as libao:
        libao.write("default_driver=null\n")
    os.makedirs(os.path.join(home, "speechd-log"))
    os.makedirs(os.path.join(home, "orca"))


def stop_speech_dispatcher(runtime):
    """Ends the speech-dispatcher Orca started for this run: the one whose socket lies in this
    run's runtime folder (its output module ends with it)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                arguments = cmdline.read().split(b"\0")
        except OSError:
            continue
        if arguments and os.path.basename(arguments[0]) == b"speech-dispatcher" and any(
                runtime.encode() in argument for argument in arguments):
            try:
                os.kill(int(pid), signal.SIGTERM)
            except OSError:
                pass


def check_what_was_heard(heard):
    """The names, roles and sentences a French player must hear, and what must never be heard."""
    for wanted in ("Quorvane cadre", "Monde, joueur 1 texte", "Monde, joueur 2 texte", "Année texte",
                   "Vue du pays texte", "Économie du joueur dans le pays texte", "Vue 1 bouton", "Vue 2 bouton",
                   "manuel pur bouton", "manuel et automate bouton", "automate pur bouton",
                   "Je regarde un pays bouton", "Commencement bouton", "Droits d'auteur gratuits bouton",
                   "Repartitions boîte de dialogue", "Visualisation bouton", "Répartition par secteur texte",
                   "amerique, pays 1 sur 10.", "France Alt+E, F", "europe, pays 4 sur 10."):
        check(any(utterance.startswith(wanted) for utterance in heard), "never heard %r" % wanted)
    for unwanted in (r"^1 : texte", r"^2 : texte", r"^Annee texte", r"\bpush button\b", r"\bframe\b",
                     r"\bdialog\b", r"\btext\b", r"\bnotification (Repartitions|Quorvane)\b"):
        check(not any(re.search(unwanted, utterance) for utterance in heard), "heard %r" % unwanted)
    check(not any(re.search("[\u2580-\u259f]", utterance) for utterance in heard), "heard a bar's glyphs")
    # A chart line says its sector and its figure.
    check(any(re.fullmatch(r"\s*1 :\s+-?\d+\s*", utterance) for utterance in heard),
          "never heard the first sector's line")


def main(game_program, countries, transcript_path):
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Gio, GLib

    home = os.environ["HOME"]
    scratch = tempfile.mkdtemp(prefix="quorvane-orca-")
    processes = []
    log_parts = []
    log_lock = threading.Lock()

    def log_text():
        with log_lock:
            return b"".join(log_parts).decode("utf-8", errors="replace")

    transcript = []
    try:
        # What a desktop's "screen reader" switch does.
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        for name in ("IsEnabled", "ScreenReaderEnabled"):
            session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                              GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True))),
                              None, Gio.DBusCallFlags.NONE, 10000, None)
        # Orca writes its log through Python's buffers, which a terminal makes line by line: the
        # log goes to a pseudo-terminal, read here as Orca writes it.
        controller, terminal = os.openpty()
        tty.setraw(terminal)

        def read_log():
            while True:
                try:
                    chunk = os.read(controller, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                with log_lock:
                    log_parts.append(chunk)

        threading.Thread(target=read_log, daemon=True).start()
        orca = subprocess.Popen(["orca", "--user-prefs", os.path.join(home, "orca"),
                                 "--debug-file", os.ttyname(terminal)], cwd=scratch, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        processes.append(orca)

        if desktop_session.wait_until(lambda: orca.poll() is not None or "ORCA: Starting registry" in log_text()
                                      or "SPEECH OUTPUT" in log_text(), 30) is None or orca.poll() is not None:
            print("SKIP: Orca did not start (exit status %s)" % orca.poll())
            return SKIPPED

        # "SPEECH OUTPUT: 'words'" and the voice after it; a key's echo has a blank before its voice.
        spoken_pattern = re.compile(r"SPEECH OUTPUT: '(.*)'( ?)(?:voice=\w+)?(?:\{.*\})?\s*$")

        def utterances():
            said = []
            for line in log_text().splitlines():
                match = spoken_pattern.search(line)
                if match and match.group(1).strip() and not match.group(2):
                    said.append(match.group(1))
            return said

        def heard_since(count, wanted, seconds):
            """What Orca has said since its count-th utterance, once one of them contains `wanted`
            (or, without `wanted`, once it has said anything) and a short pause has passed, or when
            the time is up."""
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                said = utterances()[count:]
                if any(wanted in utterance for utterance in said) if wanted else said:
                    # The description and the line come right after the name.
                    time.sleep(0.3)
                    return utterances()[count:], True
                time.sleep(0.05)
            return utterances()[count:], False

        def press(*keys):
            """One key, or a chord given as modifiers then a key, pressed as slowly as a person: Qt
            hands each key to the screen reader first, and a quick chord can reach it out of order."""
            *modifiers, key = keys
            for modifier in modifiers:
                subprocess.run(["xdotool", "keydown", modifier], check=False)
                time.sleep(0.1)
            subprocess.run(["xdotool", "key", key], check=False)
            time.sleep(0.1)
            for modifier in reversed(modifiers):
                subprocess.run(["xdotool", "keyup", modifier], check=False)

        def step(label, keys, wanted=None, seconds=6.0):
            count = len(utterances())
            for key in keys:
                press(*key.split("+"))
                time.sleep(0.1)
            said, found = heard_since(count, wanted, seconds)
            transcript.append((label, said))
            check(found, "after %s, Orca never said %r; it said %r" % (label, wanted, said))
            return said

        def tab_to(name, backwards=False):
            """Tabs until Orca names the button, as a player who listens would."""
            for _ in range(15):
                said = step(("Shift+Tab" if backwards else "Tab") + " towards " + name,
                            ["shift+Tab" if backwards else "Tab"], None, 4.0)
                if any(utterance.startswith(name + " bouton") for utterance in said):
                    return
            failures.append("Tab never reached " + name)

        play_folder = os.path.join(scratch, "partie")
        os.mkdir(play_folder)
        shutil.copy(countries, os.path.join(play_folder, "countries.txt"))
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb")
        count = len(utterances())
        game = subprocess.Popen([game_program], env=environment, cwd=play_folder)
        processes.append(game)
        said, found = heard_since(count, "Bits mondiaux du joueur 1", 30)
        transcript.append(("the window opens", said))
        if not check(found, "Orca never presented the game's window: %r" % said):
            return 1
        # Orca speaks through speech-dispatcher, not only into its log.
        check("SPEECH: Using speech server factory: speechdispatcherfactory" in log_text()
              and "SPEECH: Not available" not in log_text(), "Orca found no speech-dispatcher")

        for n in range(13):
            step("Tab %d" % (n + 1), ["Tab"])
        tab_to("Commencement")
        step("Space on Commencement", ["space"], "notification Nouvelle partie, année 2000.")
        step("Alt+M", ["alt+m"], "USA")
        step("Up", ["Up"], "Entrée vide, sans effet")
        step("Return on the blank entry", ["Return"], "Commencement bouton")
        step("Alt+E", ["alt+e"], "Russie")
        step("Down three times", ["Down", "Down", "Down"], "France")
        step("Return on France", ["Return"], "Commencement bouton")
        tab_to("manuel pur", backwards=True)
        step("Space on manuel pur", ["space"], "notification Année 2001.")
        tab_to("Vue 1", backwards=True)
        step("Space on Vue 1", ["space"], "notification Joueur 1.")
        tab_to("Je regarde un pays")
        step("Space on Je regarde un pays", ["space"], "notification Pays pris en compte : France")
        step("Ctrl+P", ["ctrl+p"], "Visualisation bouton")
        step("Space on Visualisation", ["space"], "notification Répartition par secteur, pondérée : France. Secteur 1 :")
        step("Tab into the chart", ["Tab"], "Répartition par secteur texte")
        step("Ctrl+Home", ["ctrl+Home"], "Répartition par secteur, pondérée : France")
        step("Down", ["Down"], "1 :")
        step("Down", ["Down"], "2 :")
        step("Alt+F4 on Repartitions", ["alt+F4"], "Quorvane cadre")
        press("alt", "F4")
        check(desktop_session.wait_until(lambda: game.poll() is not None, 10) is not None,
              "the game ends on Alt+F4")
        check_what_was_heard([utterance for _, said in transcript for utterance in said])
    finally:
        desktop_session.stop(processes)
        stop_speech_dispatcher(os.environ["XDG_RUNTIME_DIR"])
        lines = []
        for label, said in transcript:
            lines.append("[%s]" % label)
            lines.extend("  " + utterance for utterance in said)
        text = "\n".join(lines) + "\n"
        if transcript_path:
            with open(transcript_path, "w", encoding="utf-8") as out:
                out.write(text)
        print(text)
        # Orca's whole log stays for a look after a failure, in the folder the test runs in (the
        # build's, under CTest): a fixed name in the shared temporary folder would be another
        # account's file after its run, or a link planted there.
        with open("orca-last.log", "w", encoding="utf-8") as log:
            log.write(log_text())
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    if not desktop_session.inside_session():
        lacking = missing_tools()
        if lacking:
            print("SKIP: Orca cannot run here, for want of " + lacking)
            sys.exit(SKIPPED)
        sys.exit(desktop_session.run_in_session(private_settings))
    status = main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                  os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(status)
