#!/usr/bin/env python3
"""Plays the real window: an X server of its own (Xvfb), the game on it, and
a person's clicks and keys sent through XTEST (xdotool). What arrived is read
from the game's own account of it: the play it records (--record), its log
and its save.

    window_play.py BUSWAY CONTENT CASE [--keep DIR]

CASE is one of: clicks, keys, close, firstlaunch, firststop. Exit 0 passed,
1 failed, 77 skipped (no Xvfb, xdotool or imagemagick on this machine)."""

import argparse
import ctypes
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1280, 720
# Bounds for conditions on a loaded machine; a pass never waits them out.
START_TIMEOUT = 90
ARRIVE_TIMEOUT = 60


class Failure(Exception):
    pass


def wait_for(what, condition, timeout):
    """Polls condition until it returns a true value; fails naming what after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


class Screen:
    """An Xvfb server on a display number it picks itself (-displayfd), so
    runs at the same time never collide."""

    def __init__(self, scratch):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(scratch, "xvfb.log"), "w"))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise Failure("Xvfb did not start (see xvfb.log)")
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise Failure("Xvfb did not report its display (see xvfb.log)")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessage), ("pad", ctypes.c_long * 24)]


class X11:
    """The few Xlib calls xdotool lacks: a window manager's close request."""

    def __init__(self, display):
        self.lib = ctypes.CDLL("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure(f"cannot open the X display {display}")

    def request_close(self, window):
        """What a window manager sends when the player closes the window."""
        protocols = self.lib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        delete = self.lib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        ev = XEvent()
        ev.client.type = 33  # ClientMessage
        ev.client.window = window
        ev.client.message_type = protocols
        ev.client.format = 32
        ev.client.data[0] = delete
        ev.client.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        self.lib.XFlush(self.dpy)

    def close(self):
        self.lib.XCloseDisplay(self.dpy)


class Game:
    """busway in a window on the screen, with its record, log and save in scratch."""

    def __init__(self, busway, content, screen, scratch, extra=()):
        self.scratch = scratch
        self.screen = screen
        self.save = os.path.join(scratch, "save")
        self.record = os.path.join(scratch, "play.scenario")
        self.log_path = os.path.join(scratch, "busway.log")
        env = dict(os.environ)
        env.update(DISPLAY=screen.display, HOME=os.path.join(scratch, "home"),
                   XDG_CACHE_HOME=os.path.join(scratch, "cache"), XDG_DATA_HOME=os.path.join(scratch, "data"),
                   XDG_CONFIG_HOME=os.path.join(scratch, "config"), vblank_mode="0")
        env.pop("WAYLAND_DISPLAY", None)
        for d in ("home", "cache", "data", "config", "save"):
            os.makedirs(os.path.join(scratch, d), exist_ok=True)
        self.env = env
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            [busway, "--content", content, "--save-dir", self.save, "--record", self.record,
             "--window", f"{WIDTH}x{HEIGHT}", *extra],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None

    def xdotool(self, *args, timeout=20):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=timeout)
        if r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def wait_window(self):
        def found():
            if self.proc.poll() is not None:
                raise Failure(f"busway exited with {self.proc.returncode} before its window showed:\n{self.log_text()}")
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)], env=self.env,
                               capture_output=True, text=True)
            ids = r.stdout.split()
            return ids[0] if r.returncode == 0 and ids else None
        self.window = wait_for("the game's window", found, START_TIMEOUT)
        self.xdotool("windowfocus", "--sync", self.window)
        # The game is past its first frames once the first scene is in the log.
        wait_for("the first scene", lambda: "scene 'Splash' loaded" in self.log_text(), START_TIMEOUT)

    def log_text(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def record_lines(self):
        try:
            with open(self.record) as f:
                return [line.rstrip("\n") for line in f if not line.startswith(("#", "wait ", "screen "))]
        except FileNotFoundError:
            return []

    def pref(self, key):
        """A value committed to the save, or None."""
        path = os.path.join(self.save, "prefs.sqlite3")
        if not os.path.exists(path):
            return None
        try:
            with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as db:
                tables = [r[0] for r in db.execute("select name from sqlite_master where type='table'")]
                for table in tables:
                    cols = [r[1] for r in db.execute(f"pragma table_info('{table}')")]
                    if "key" in cols and "value" in cols:
                        row = db.execute(f"select value from '{table}' where key=?", (key,)).fetchone()
                        if row:
                            return row[0]
        except sqlite3.Error:
            return None
        return None

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y))
        self.xdotool("mousedown", "1")
        time.sleep(0.1)
        self.xdotool("mouseup", "1")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def close_requests_to_exit(self, x11, most=5, each=20):
        """Close requests sent one at a time, each given `each` seconds, until the game exits."""
        for n in range(1, most + 1):
            x11.request_close(int(self.window))
            try:
                self.proc.wait(each)
                return n
            except subprocess.TimeoutExpired:
                continue
        return None


def case_clicks(game, args):
    # A spot no button or banner covers on the first screens: every click reaches the game.
    for _ in range(40):
        game.click(WIDTH // 2, 150)
        time.sleep(0.1)
    count = lambda: sum(1 for line in game.record_lines() if line.startswith("click "))
    try:
        wait_for("40 clicks in the record", lambda: count() >= 40, ARRIVE_TIMEOUT)
    finally:
        print(f"clicks arrived: {count()} of 40")
    if count() != 40:
        raise Failure(f"{count()} clicks arrived for 40 sent")


# Keys by the place on the keyboard, and the game key each reaches.
KEYS = [("w", "up"), ("a", "left"), ("s", "down"), ("d", "right"),
        ("Up", "up"), ("Left", "left"), ("Down", "down"), ("Right", "right")]


def case_keys(game, args):
    sent = []
    for i in range(40):
        key, name = KEYS[i % len(KEYS)]
        game.xdotool("keydown", key)
        time.sleep(0.08)
        game.xdotool("keyup", key)
        time.sleep(0.08)
        sent += [f"key down {name}", f"key up {name}"]
    keys = lambda: [line for line in game.record_lines() if line.startswith("key ")]
    try:
        wait_for("80 key presses and releases in the record", lambda: len(keys()) >= 80, ARRIVE_TIMEOUT)
    finally:
        got = keys()
        print(f"key presses arrived: {sum(1 for k in got if k.startswith('key down'))} of 40, "
              f"releases {sum(1 for k in got if k.startswith('key up'))} of 40")
    if got != sent:
        first = next((i for i, (a, b) in enumerate(zip(got, sent)) if a != b), min(len(got), len(sent)))
        raise Failure(f"the keys arrived differently from line {first}: sent {sent[first:first + 3]}, "
                      f"got {got[first:first + 3]}")


def case_close(game, args):
    x11 = X11(game.screen.display)
    try:
        n = game.close_requests_to_exit(x11)
    finally:
        x11.close()
    print(f"close requests needed: {n}")
    if n != 1:
        raise Failure(f"the window needed {n} close requests to close" if n else "five close requests did not close it")
    if game.proc.returncode != 0:
        raise Failure(f"closing the window exited {game.proc.returncode}")


def screenshot(game):
    """The screen as 8-bit RGB rows."""
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=game.env, capture_output=True,
                         timeout=30).stdout
    if len(raw) != WIDTH * HEIGHT * 3:
        raise Failure("import gave no screenshot of the screen")
    return raw


def is_plate(raw, x, y):
    """Whether the pixel shows a button's blue plate."""
    r, g, b = raw[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]
    return abs(r - 33) < 30 and abs(g - 115) < 30 and abs(b - 204) < 30


def runs(flags, least):
    """The runs of true flags longer than least, as (first, end)."""
    bands, top = [], None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and top is None:
            top = i
        elif not flag and top is not None:
            if i - top > least:
                bands.append((top, i))
            top = None
    return bands


def plate_bands(game, x):
    """The runs of rows where column x shows a button's blue plate, top first, as (top, bottom)."""
    raw = screenshot(game)
    return runs((is_plate(raw, x, y) for y in range(HEIGHT)), 20)


def plate_bands_row(game, y):
    """The runs of columns where row y shows a button's blue plate, left first."""
    raw = screenshot(game)
    return runs((is_plate(raw, x, y) for x in range(WIDTH)), 20)


def plate_at(game, x, y):
    return is_plate(screenshot(game), x, y)


def case_firstlaunch(game, args):
    wait_for("the privacy screen", lambda: "scene 'PrivacyPolicy' loaded" in game.log_text(), START_TIMEOUT)
    # The policy's Accept is the lowest of its buttons in the middle; it
    # shows a moment after the screen does, after the screen's ad.
    deadline = time.monotonic() + START_TIMEOUT
    while "scene 'MainMenu' loaded" not in game.log_text():
        if time.monotonic() > deadline:
            raise Failure("clicking Accept never led to the main menu")
        bands = plate_bands(game, WIDTH // 2)
        if len(bands) >= 2:
            top, bottom = bands[-1]
            game.click(WIDTH // 2, (top + bottom) // 2)
            # The menu loads some seconds after the press; a click the screen missed is tried again.
            clicked = time.monotonic()
            while time.monotonic() - clicked < 20 and "scene 'MainMenu' loaded" not in game.log_text():
                time.sleep(0.2)
        else:
            time.sleep(0.3)
    if not any(line.startswith("click ") for line in game.record_lines()):
        raise Failure("the main menu came without a click in the record")


# City level 1 from the main menu: its first stop, 62 m up a straight street.
STOP_TAG = "LevelOne"
STOP_VOLUME = "Levels/Level01/Stop_Boarding"
DRIVE_TIMEOUT = 180
# Each menu panel, known by where its buttons' plates are and are not, and
# the button pressed on it: Play, the city bus, level 1.
MENU_CLICKS = [
    ("main menu", [(1040, 300, True), (520, 390, True)], (560, 300)),
    ("mode selection", [(380, 370, True), (1040, 300, False), (900, 460, True)], (380, 370)),
    ("level selection", [(380, 325, True), (900, 400, False), (900, 505, True)], (380, 325)),
]
# The same wall clock and ad answers for the play and its replays.
FIXED = ["--clock", "2027-01-01 12:00:00", "--ads", "nofill"]


def headless(args, save, script):
    """busway headless with a scenario on a save folder, with the window play's clock and ads."""
    return subprocess.run([args.busway, "--headless", "--content", args.content, "--save-dir", save, "--script",
                           script, *FIXED], capture_output=True, text=True, timeout=DRIVE_TIMEOUT)


def prepare_save(args, scratch):
    """A save past the first launch, made by the game itself: the policy accepted, a profile chosen."""
    save = os.path.join(scratch, "save")
    r = headless(args, save, os.path.join(os.path.dirname(os.path.abspath(__file__)), "menu_ready.scenario"))
    if r.returncode != 0:
        raise Failure(f"preparing the save failed ({r.returncode}):\n{r.stderr[-2000:]}")
    # The replays start from the same save the window started from.
    shutil.copytree(save, os.path.join(scratch, "save-start"))


def case_firststop(game, args):
    wait_for("the main menu", lambda: "scene 'MainMenu' loaded" in game.log_text(), START_TIMEOUT)
    # Play, the city mode, level 1: each click is seen in the record before the next.
    clicks = lambda: sum(1 for line in game.record_lines() if line.startswith("click "))
    for n, (panel, plates, (x, y)) in enumerate(MENU_CLICKS, start=1):
        def shown():
            raw = screenshot(game)
            return all(is_plate(raw, px, py) == want for px, py, want in plates)
        wait_for(f"the {panel}", shown, START_TIMEOUT)
        game.click(x, y)
        wait_for(f"the click on the {panel} in the record", lambda: clicks() >= n, ARRIVE_TIMEOUT)
    wait_for("city level 1", lambda: "scene 'GamePlay' loaded" in game.log_text(), START_TIMEOUT)
    # The intro ends on the start-engine button, low in the middle of the screen.
    def start_button():
        bands = [b for b in plate_bands(game, WIDTH // 2) if 450 < (b[0] + b[1]) // 2 < 620]
        return bands[0] if bands else None
    top, bottom = wait_for("the start-engine button", start_button, DRIVE_TIMEOUT)
    game.click(WIDTH // 2, (top + bottom) // 2)
    wait_for("the engine started (its button gone)", lambda: not start_button(), ARRIVE_TIMEOUT)
    # The driving controls show a moment after the engine starts; W is read from then on.
    wait_for("the driving controls", lambda: len(plate_bands_row(game, HEIGHT - 50)) >= 4, ARRIVE_TIMEOUT)
    reached = f"bus stop '{STOP_TAG}' reached"
    started = time.monotonic()
    game.xdotool("keydown", "w")
    try:
        wait_for("the first stop", lambda: reached in game.log_text(), DRIVE_TIMEOUT)
    finally:
        game.xdotool("keyup", "w")
    print(f"first stop reached after {time.monotonic() - started:.1f} s of W held")
    wait_for("the release of W in the record", lambda: "key up up" in game.record_lines(), ARRIVE_TIMEOUT)
    x11 = X11(game.screen.display)
    try:
        if game.close_requests_to_exit(x11) != 1:
            raise Failure("the window did not close on one close request")
    finally:
        x11.close()
    if game.log_text().count(reached) != 1:
        raise Failure(f"the log has '{reached}' {game.log_text().count(reached)} times, not once")
    # The recorded play replays headless from the same save to the same stop; without its keys it does not.
    record = game.record_lines()
    if record.count("key down up") != 1:
        raise Failure(f"the record holds {record.count('key down up')} presses of W, not one")
    for keys_kept, want in ((True, "not active"), (False, "active")):
        with open(game.record) as f:
            lines = [line for line in f if keys_kept or not line.startswith("key ")]
        replay = os.path.join(game.scratch, f"replay-{keys_kept}.scenario")
        with open(replay, "w") as f:
            f.writelines(lines)
            f.write(f"\nexpect {want} {STOP_VOLUME}\n")
        save = os.path.join(game.scratch, f"save-replay-{keys_kept}")
        shutil.copytree(os.path.join(game.scratch, "save-start"), save)
        r = headless(args, save, replay)
        if r.returncode != 0:
            raise Failure(f"the play replayed {'with' if keys_kept else 'without'} its keys did not end with the "
                          f"stop {want}:\n{r.stderr[-1500:]}")
        if keys_kept and r.stderr.count(reached) != 1:
            raise Failure(f"the replay's log does not have '{reached}' once")


CASES = {"clicks": case_clicks, "keys": case_keys, "close": case_close, "firstlaunch": case_firstlaunch,
         "firststop": case_firststop}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("busway")
    p.add_argument("content")
    p.add_argument("case", choices=sorted(CASES))
    p.add_argument("--keep", help="leave the scratch folder here")
    args = p.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (scripts/install-deps.sh installs it)")
            return 77
    scratch = args.keep or tempfile.mkdtemp(prefix="busway-window-")
    os.makedirs(scratch, exist_ok=True)
    screen = game = None
    try:
        extra = ()
        if args.case == "firststop":
            prepare_save(args, scratch)
            extra = FIXED
        screen = Screen(scratch)
        game = Game(args.busway, args.content, screen, scratch, extra)
        game.wait_window()
        CASES[args.case](game, args)
        print(f"{args.case}: passed")
        return 0
    except (Failure, subprocess.TimeoutExpired) as e:
        print(f"FAIL {args.case}: {e}", file=sys.stderr)
        if game:
            # What the screen showed when it failed, for a run with --keep.
            subprocess.run(["import", "-window", "root", os.path.join(scratch, "failed.png")], env=game.env,
                           capture_output=True, timeout=30)
            print("--- busway's log (last lines) ---\n" + "\n".join(game.log_text().splitlines()[-20:]), file=sys.stderr)
        return 1
    finally:
        if game:
            game.stop()
        if screen:
            screen.stop()
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
