#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The real game as a screen reader meets it, over the AT-SPI accessibility bus.

Starts its own D-Bus session (the accessibility bus comes from it on demand), a virtual X
server and a window manager, then the game; reads every control's role, name, description
and relations through libatspi, plays through the controls' accessible actions and reads the
panels through the accessible text interface.

Usage: screen_reader_test.py GAME COUNTRIES_TXT desktop|environment
Qt joins the bus when the desktop's accessibility switch is on (the bus's IsEnabled property,
which GNOME's and KDE's settings set), or when QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 asks it to;
the last argument says which of the two the run uses.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402

# Keys are sent as X key codes: those of Xvfb's default keymap (evdev, pc105).
KEY_CONTROL = 37
KEY_ALT = 64
KEY_F4 = 70
KEY_P = 33
KEY_R = 27
KEY_END = 115

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def wait_for(what, probe, seconds=20.0):
    """The first true value of probe() within the time, else None (and a failure)."""
    value = desktop_session.wait_until(probe, seconds)
    if not value:
        failures.append("gave up waiting for " + what)
    return value


def x_window_named(display, title):
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"], capture_output=True, text=True,
                          check=False).stdout
    for line in tree.splitlines():
        match = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
        if match and match.group(2) == title:
            return int(match.group(1), 16)
    return None


def transient_for(display, window):
    text = subprocess.run(["xprop", "-display", display, "-id", hex(window), "WM_TRANSIENT_FOR"],
                          capture_output=True, text=True, check=False).stdout
    match = re.search(r"window id # (0x[0-9a-f]+)", text)
    return int(match.group(1), 16) if match else None


def window_name(display, window):
    text = subprocess.run(["xprop", "-display", display, "-id", hex(window), "WM_NAME"], capture_output=True,
                          text=True, check=False).stdout
    match = re.search(r'= "(.*)"', text)
    return match.group(1) if match else None


def main():
    game_program, countries, switch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib

    Role = Atspi.Role

    def children(node):
        return [node.get_child_at_index(i) for i in range(node.get_child_count())]

    def descendants(node):
        # A text panel's own children are its viewport and scroll bars, no controls.
        for child in children(node):
            if child is None:
                continue
            yield child
            if child.get_role() != Role.TEXT:
                yield from descendants(child)

    def related(node, relation):
        names = []
        for found in node.get_relation_set():
            if found.get_relation_type() == relation:
                names += [found.get_target(i).get_name() for i in range(found.get_n_targets())]
        return names

    def qt_role_name(node):
        # Asked of Qt itself: the client library may name a role from its own translations.
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

        def call(name, path, interface, method, arguments, answer):
            return bus.call_sync(name, path, interface, method, arguments, GLib.VariantType(answer),
                                 Gio.DBusCallFlags.NONE, 10000, None).unpack()

        pid = node.get_process_id()
        names = [name for name in call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "ListNames", None, "(as)")[0] if name.startswith(":")]
        for name in names:
            try:
                owner = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]
            except GLib.Error:
                continue
            if owner == pid:
                try:
                    return call(name, node.path, "org.a11y.atspi.Accessible", "GetLocalizedRoleName", None, "(s)")[0]
                except GLib.Error:
                    continue
        return None

    def text_of(node):
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))

    def press(node):
        names = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
        for i, name in enumerate(names):
            if name.lower() in ("press", "click", "activate"):
                return Atspi.Action.do_action(node, i)
        failures.append("%s has no press action among %s" % (node.get_name(), names))
        return False

    def keys(*codes):
        # Modifiers held down around the last key.
        for code in codes[:-1]:
            Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.PRESS)
        Atspi.generate_keyboard_event(codes[-1], None, Atspi.KeySynthType.PRESSRELEASE)
        for code in reversed(codes[:-1]):
            Atspi.generate_keyboard_event(code, None, Atspi.KeySynthType.RELEASE)

    display = os.environ["DISPLAY"]
    scratch = tempfile.mkdtemp(prefix="quorvane-atspi-")
    processes = []
    try:
        environment = dict(os.environ)
        play_folder = os.path.join(scratch, "partie")
        os.mkdir(play_folder)
        shutil.copy(countries, os.path.join(play_folder, "countries.txt"))
        # A French desktop: Qt takes its language from LANG, whether the system has its locale or not.
        game_environment = dict(environment, QT_QPA_PLATFORM="xcb", LANG="fr_FR.UTF-8", LANGUAGE="fr")
        game_environment.pop("LC_ALL", None)
        game_environment.pop("LC_MESSAGES", None)
        game_environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        if switch == "desktop":
            # What a desktop's "assistive technologies" setting does.
            session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                              GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                              None, Gio.DBusCallFlags.NONE, 10000, None)
        elif switch == "environment":
            game_environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        else:
            raise SystemExit("unknown switch %r" % switch)
        game = subprocess.Popen([game_program], env=game_environment, cwd=play_folder)
        processes.append(game)

        def game_application():
            if game.poll() is not None:
                raise SystemExit("the game ended early with status %d" % game.returncode)
            for application in children(Atspi.get_desktop(0)):
                if application is not None and application.get_process_id() == game.pid:
                    if any(window.get_role() == Role.FRAME for window in children(application)):
                        return application
            return None

        application = wait_for("the game on the accessibility bus", game_application, 30)
        if application is None:
            return
        check(application.get_name() == "quorvane", "application name: %r" % application.get_name())
        frames = [window for window in children(application) if window.get_role() == Role.FRAME]
        main = frames[0]
        check(main.get_name() == "Quorvane", "main window name: %r" % main.get_name())
        for key in ("Ctrl+P", "Ctrl+R"):
            check(key in main.get_description(), "the main window's description names " + key)

        controls = list(descendants(main))
        # Role, name, whether a description is wanted, the label it is labelled by. A label says
        # its panel's name, the name a screen reader gives the panel; its text is the caption.
        expected = [
            (Role.TEXT, "Monde, joueur 1", True, "Monde, joueur 1"),
            (Role.TEXT, "Monde, joueur 2", True, "Monde, joueur 2"),
            (Role.TEXT, "Année", True, "Année"),
            (Role.TEXT, "Économie du joueur dans le pays", True, None),
            (Role.TEXT, "Vue du pays", True, None),
            (Role.PUSH_BUTTON, "Vue 1", True, None),
            (Role.PUSH_BUTTON, "Vue 2", True, None),
            (Role.PUSH_BUTTON, "manuel pur", True, None),
            (Role.PUSH_BUTTON, "manuel et automate", True, None),
            (Role.PUSH_BUTTON, "automate pur", True, None),
            (Role.PUSH_BUTTON, "Je regarde un pays", True, None),
            (Role.PUSH_BUTTON, "Commencement", True, None),
            (Role.PUSH_BUTTON, "Droits d'auteur gratuits", True, None),
            (Role.LABEL, "Année", False, None),
            (Role.LABEL, "Monde, joueur 1", False, None),
            (Role.LABEL, "Monde, joueur 2", False, None),
            (Role.LABEL, "Bits mondiaux production puis chômage", False, None),
            (Role.LABEL, "selon compilateur americain", False, None),
            (Role.MENU_BAR, "Continents", True, None),
        ]
        for role, name, described, label in expected:
            found = [node for node in controls if node.get_role() == role and node.get_name() == name]
            if not check(len(found) == 1, "%d controls are %s %r" % (len(found), role.value_nick, name)):
                continue
            node = found[0]
            if described:
                check(node.get_description() != "", "%r has a description" % name)
            check(related(node, Atspi.RelationType.LABELLED_BY) == ([label] if label else []),
                  "%r is labelled by %r: %r" % (name, label, related(node, Atspi.RelationType.LABELLED_BY)))
            if label:
                label_node = [n for n in controls if n.get_role() == Role.LABEL and n.get_name() == label][0]
                check(related(label_node, Atspi.RelationType.LABEL_FOR) == [name], "%r is the label for %r" %
                      (label, name))
        # Every object a reader lands on is named; a text panel holds no viewport or scroll bar, and
        # a button controls nothing a reader could go to.
        for node in controls:
            check(node.get_name().strip() != "", "a %s with no name" % node.get_role().value_nick)
            check(node.get_role() != Role.SCROLL_BAR, "a scroll bar %r in the window" % node.get_name())
            check(node.get_role() != Role.FILLER or not node.get_state_set().contains(Atspi.StateType.FOCUSED),
                  "a focused filler %r" % node.get_name())
            check(related(node, Atspi.RelationType.CONTROLLER_FOR) == [],
                  "%r is a controller for %r" % (node.get_name(), related(node, Atspi.RelationType.CONTROLLER_FOR)))
        for panel in [node for node in controls if node.get_role() == Role.TEXT]:
            check(panel.get_child_count() == 0, "%r holds %d objects" % (panel.get_name(), panel.get_child_count()))

        # Qt's bridge names its roles in the desktop's language, French here.
        frame_role = qt_role_name(main)
        check(frame_role == "cadre", "Qt names the main window's role %r" % frame_role)

        continents = ["afrique", "amerique", "asie", "europe", "oceanie"]
        menus = [node for node in controls if node.get_role() == Role.POPUP_MENU]
        check([menu.get_name() for menu in menus] == continents, "menus: %r" % [m.get_name() for m in menus])
        items = {menu.get_name(): [item.get_name() for item in children(menu)] for menu in menus}
        countries_named = [name for menu in continents for name in items.get(menu, [])[:10]]
        check(len(countries_named) == 50 and len(set(countries_named)) == 50 and all(countries_named),
              "fifty distinct country names: %r" % countries_named)
        # The menu bar's own entries open their menus with Alt and their letter.
        bar = [node for node in controls if node.get_role() == Role.MENU_BAR][0]
        titles = {item.get_name(): Atspi.Action.get_key_binding(item, 0) for item in children(bar)
                  if item.get_role() == Role.MENU_ITEM}
        check(titles == {"afrique": "Alt+a", "amerique": "Alt+m", "asie": "Alt+s", "europe": "Alt+e",
                         "oceanie": "Alt+o"}, "the menu bar's keys: %r" % titles)
        europe = {item.get_name(): item for item in children(menus[3])} if len(menus) == 5 else {}
        if check("France" in europe, "europe holds France"):
            france_item = europe["France"]
            check(france_item.get_description() == "europe, pays 4 sur 10.",
                  "France's description: %r" % france_item.get_description())
            check(Atspi.Action.get_key_binding(france_item, 0) == "F;Alt+E, F;Alt+E, F",
                  "France's keys: %r" % Atspi.Action.get_key_binding(france_item, 0))
        for menu in continents:
            blank = items.get(menu, [])[10:]
            wanted = ["Entrée vide, sans effet"] if menu in ("amerique", "oceanie") else []
            check(blank == wanted, "%s ends with %r, not %r" % (menu, blank, wanted))

        def control(role, name):
            return [node for node in controls if node.get_role() == role and node.get_name() == name][0]

        year = control(Role.TEXT, "Année")
        check(text_of(year) == "Memo6", "the year panel shows its name at start: %r" % text_of(year))
        press(control(Role.PUSH_BUTTON, "Commencement"))
        wait_for("2000 in the year panel", lambda: text_of(year) == "2000", 10)

        france = [node for node in descendants(main) if node.get_role() == Role.MENU_ITEM
                  and node.get_name() == "France"][0]
        press(france)
        country_view = control(Role.TEXT, "Vue du pays")
        press(control(Role.PUSH_BUTTON, "Je regarde un pays"))
        wait_for("France in the country view", lambda: "France" in text_of(country_view), 10)

        def repartitions_dialog():
            for window in children(application):
                # Closed, it is hidden, not destroyed: it stays on the bus without the showing state.
                if (window is not None and window.get_role() == Role.DIALOG and window.get_name() == "Repartitions"
                        and window.get_state_set().contains(Atspi.StateType.SHOWING)):
                    return window
            return None

        def export_and_draw(key, heading):
            keys(KEY_CONTROL, key)
            dialog = wait_for("the Repartitions dialog", repartitions_dialog, 10)
            if dialog is None:
                return None, None
            inside = list(descendants(dialog))
            check(all(node.get_role() not in (Role.FILLER, Role.SCROLL_BAR) and node.get_child_count() == 0
                      for node in inside), "the Repartitions window holds only its button and its panel: %r" %
                  [(node.get_role().value_nick, node.get_name(), node.get_child_count()) for node in inside])
            buttons = [n for n in inside if n.get_role() == Role.PUSH_BUTTON and n.get_name() == "Visualisation"]
            panels = [n for n in inside if n.get_role() == Role.TEXT and n.get_name() == "Répartition par secteur"]
            if not check(len(buttons) == 1 and len(panels) == 1, "Repartitions holds its button and its panel"):
                return dialog, None
            with open(os.path.join(play_folder, "transmis.txt"), encoding="ascii") as written:
                figures = [line.strip() for line in written]
            # The bars are glyphs a reader would spell out; the description says the figures.
            spoken = ["Secteur %d : %s" % (k + 1, figure) for k, figure in enumerate(figures)]
            panel = panels[0]
            if heading == "pondérée":
                press(buttons[0])
            wait_for("the chart's heading", lambda: text_of(panel).startswith("Répartition par secteur, " + heading), 10)
            description = panel.get_description()
            check(all(words in description for words in spoken), "the panel's description %r says %r" %
                  (description, spoken))
            return dialog, panel

        dialog, panel = export_and_draw(KEY_P, "pondérée")
        if panel is not None:
            dialog_window = x_window_named(display, "Repartitions")
            main_window = transient_for(display, dialog_window) if dialog_window else None
            check(main_window is not None and window_name(display, main_window) == "Quorvane",
                  "the Repartitions window is transient for the main window")
            # The player writes a note after the chart and closes the window.
            Atspi.Component.grab_focus(panel)
            keys(KEY_CONTROL, KEY_END)
            Atspi.generate_keyboard_event(0, " ma note", Atspi.KeySynthType.STRING)
            wait_for("the typed note", lambda: text_of(panel).endswith(" ma note"), 10)
            keys(KEY_ALT, KEY_F4)
            wait_for("the Repartitions window to close", lambda: repartitions_dialog() is None, 10)
            # The next export opens on its own chart, the note kept.
            dialog, panel = export_and_draw(KEY_R, "en ratios")
            if panel is not None:
                check(text_of(panel).endswith(" ma note"), "the note stays: %r" % text_of(panel))
                check("pondérée" not in text_of(panel), "no weighted chart is left: %r" % text_of(panel))
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    if not desktop_session.inside_session():
        sys.exit(desktop_session.run_in_session())
    main()
    for failure in failures:
        print("FAIL:", failure)
    print("%s" % ("accessibility checks failed" if failures else "all accessibility checks passed"))
    sys.exit(1 if failures else 0)
