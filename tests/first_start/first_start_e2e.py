#!/usr/bin/python3
"""A player's first start of the launcher, end to end, under Wine: no crash on the road from the
login window to the game frame.

    first_start_e2e.py --shipped Morvane.exe --signin SIGNIN.exe --probe window_probe.exe
                       --prefix-script tools/wine-prefix.sh

--shipped is the build that players get, started as a player starts it on a machine where
nothing is installed: its login window and the popup over it must show, the per-user install
must land (executable, settings, desktop shortcut) and the login page's load must end in the
update check's first log line, and the launcher must still run, waiting for the sign-in.

This Wine renders no page, so nobody can sign in on the login page. --signin is the same
launcher, compiled and linked as the shipped one, whose login page URL is itself a
"play_gamecode" URL on a port of this test's own (tests/CMakeLists.txt): its first navigation
is the sign-in. The login windows must go, the game frame must fill the work area, its view
must ask this test's server for the game page, and the launcher must still run.

Needs WINEPREFIX, HOME, WINEDEBUG and WINEDLLOVERRIDES as the other Wine tests, and an X
display. Prints one line per case; exits 1 when a case fails. Standard library only.
"""
import argparse
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from wine_harness import check_environment, player_name, report, restart_prefix, start_wine  # noqa: E402

TITLE = "Morvane登录器"
LOGIN_SIZE = (1210, 746)
POPUP_SIZE = (690, 513)
DESKTOP_LINK = "Tolvik《Morvane》.lnk"
SIGNIN_PORT = 18092
GAME_PATH = "/play_gamecode?server=1&token=firststart"
WAIT_SECONDS = 30


class Site:
    """Answers every request with 404, so that no page renders, and keeps the request lines."""

    def __init__(self, port):
        requests = self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(f"GET {self.path}")
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        try:
            self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        except OSError as e:
            sys.exit(f"port {port} is taken ({e}): the sign-in build's login page is there")
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Prefix:
    def __init__(self, args, work):
        self.script = os.path.abspath(args.prefix_script)
        self.probe = os.path.abspath(args.probe)
        self.work = work
        self.started = []
        self.restart()
        self.appdata = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", player_name(), "AppData",
                                    "Roaming")
        self.data = os.path.join(self.appdata, "kavro_2", "kavro_2")
        self.desktop = os.environ["HOME"]  # the prefix's Desktop is a link to HOME

    def restart(self):
        restart_prefix(self.script, self.started)
        self.started = []

    def forget_install(self):
        """Nothing installed for this player: no data folder, no desktop shortcut."""
        shutil.rmtree(os.path.join(self.appdata, "kavro_2"), ignore_errors=True)
        link = os.path.join(self.desktop, DESKTOP_LINK)
        if os.path.lexists(link):
            os.remove(link)

    def start(self, exe):
        process = start_wine([os.path.abspath(exe)], os.path.join(self.work, "launcher.txt"), self.work)
        self.started.append(process)
        return process

    def look(self):
        """What the probe sees: work area, visible top-level windows, running processes."""
        output = os.path.join(self.work, "probe.txt")
        with open(output, "wb") as out:
            code = subprocess.run(["wine", self.probe], stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.DEVNULL, cwd=self.work, timeout=60).returncode
        with open(output, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        if code != 0:
            raise RuntimeError(f"window_probe ended with {code}: {text[:300]}")
        return json.loads(text)


def launcher_windows(seen):
    return [w for w in seen["windows"] if w["process"].lower() == "morvane.exe"]


def size(window):
    left, top, right, bottom = window["rect"]
    return (right - left, bottom - top)


def crashed(seen, process):
    """Why the launcher counts as crashed, or None. Its Wine process is the program itself."""
    if "winedbg.exe" in (p.lower() for p in seen["processes"]):
        return "Wine's debugger runs: the launcher crashed"
    if process.poll() is not None:
        return f"the launcher ended with {process.returncode}"
    return None


def wait_for(prefix, process, done):
    """Looks until done(seen) is true, the launcher crashed or the time is up; returns (seen,
    fault), the crash being checked on that last look."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        seen = prefix.look()
        fault = crashed(seen, process)
        if fault or done(seen):
            return seen, fault
        if time.monotonic() > deadline:
            return seen, None
        time.sleep(0.5)


def describe(seen):
    return "; ".join(f"{w['title']!r} {w['class']} {size(w)[0]}x{size(w)[1]}" for w in launcher_windows(seen)) \
        or "no window"


def login_window_shown(seen):
    return any(w["title"] == TITLE and size(w) == LOGIN_SIZE for w in launcher_windows(seen))


def popup_shown(seen):
    return any(w["owned"] and size(w) == POPUP_SIZE for w in launcher_windows(seen))


def frame_shown(seen):
    return any(w["title"] == TITLE and w["rect"] == seen["work_area"] and not w["owned"]
               for w in launcher_windows(seen))


def logged(log):
    """Whether the update log has a whole line."""
    try:
        with open(log, "rb") as f:
            return b"\r\0\n\0" in f.read()
    except FileNotFoundError:
        return False


def first_start(prefix, shipped):
    """The shipped build on a machine where nothing is installed."""
    prefix.forget_install()
    log = os.path.join(prefix.data, "res", "update.log")
    process = prefix.start(shipped)
    seen, fault = wait_for(prefix, process, lambda s: login_window_shown(s) and popup_shown(s) and logged(log))
    faults = [fault] if fault else []
    if not login_window_shown(seen):
        faults.append(f"no {LOGIN_SIZE[0]}x{LOGIN_SIZE[1]} login window titled {TITLE}: {describe(seen)}")
    if not popup_shown(seen):
        faults.append(f"no {POPUP_SIZE[0]}x{POPUP_SIZE[1]} login popup: {describe(seen)}")
    installed = os.path.join(prefix.data, "Morvane.exe")
    with open(shipped, "rb") as f:
        want = f.read()
    if not os.path.exists(installed):
        faults.append("no installed copy in the data folder")
    else:
        with open(installed, "rb") as f:
            if f.read() != want:
                faults.append("the installed copy differs from the started executable")
    for path in (os.path.join(prefix.data, "res", "systemset.ini"), os.path.join(prefix.desktop, DESKTOP_LINK)):
        if not os.path.exists(path):
            faults.append(f"not installed: {os.path.relpath(path, os.environ['WINEPREFIX'])}")
    if not logged(log):
        faults.append("no line in update.log: the login page's load never ended in the update check")
    return faults


def signed_in_start(prefix, signin, site):
    """The launcher whose first navigation is the sign-in."""
    process = prefix.start(signin)
    asked = f"GET {GAME_PATH}"
    seen, fault = wait_for(prefix, process, lambda s: frame_shown(s) and asked in site.requests)
    faults = [fault] if fault else []
    if not frame_shown(seen):
        faults.append(f"no frame titled {TITLE} over the work area {seen['work_area']}: {describe(seen)}")
    if login_window_shown(seen) or popup_shown(seen):
        faults.append(f"the login windows are still up: {describe(seen)}")
    if asked not in site.requests:
        faults.append(f"the game view never asked for {GAME_PATH}: requests {site.requests}")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--shipped", required=True, help="the Morvane.exe that players get")
    ap.add_argument("--signin", required=True, help="the same launcher signed in by its first navigation")
    ap.add_argument("--probe", required=True, help="window_probe.exe")
    ap.add_argument("--prefix-script", required=True, help="tools/wine-prefix.sh")
    args = ap.parse_args()
    check_environment()

    failed = 0
    site = Site(SIGNIN_PORT)
    with tempfile.TemporaryDirectory(prefix="first-start-e2e-") as work:
        prefix = Prefix(args, work)
        try:
            for name, run in (("first start of the shipped build: login window, popup, install",
                               lambda: first_start(prefix, args.shipped)),
                              ("signed-in start: the game frame over the work area",
                               lambda: signed_in_start(prefix, args.signin, site))):
                t0 = time.monotonic()
                try:
                    faults = run()
                except (RuntimeError, OSError, ValueError, subprocess.TimeoutExpired) as e:
                    faults = [f"{type(e).__name__}: {e}"]
                if not report(name, faults, time.monotonic() - t0):
                    failed += 1
                prefix.restart()
        finally:
            prefix.forget_install()
            site.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
