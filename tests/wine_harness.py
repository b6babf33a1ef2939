"""What the end-to-end harnesses under tests/ share: running Wine programs quietly and
starting the prefix afresh between cases. Standard library only."""
import os
import subprocess
import sys

# A Wine program's streams never go to a pipe that the harness waits on: services it starts
# would inherit the pipe and hold it open.
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def check_environment():
    """Ends the harness unless it runs in a test prefix, never the user's own, with a display."""
    prefix = os.environ.get("WINEPREFIX", "")
    if not prefix or os.path.realpath(prefix) == os.path.realpath(os.path.expanduser("~/.wine")):
        sys.exit("set WINEPREFIX to the test prefix (never ~/.wine)")
    if not os.environ.get("DISPLAY"):
        sys.exit("needs an X display: DISPLAY is not set")


def player_name():
    """The name of the prefix's one user, whose folders are the player's."""
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    names = [n for n in os.listdir(users) if n != "Public"] if os.path.isdir(users) else []
    if len(names) != 1:
        raise RuntimeError(f"expected one user in {users}, found {names}")
    return names[0]


def start_wine(args, output, cwd, append=False):
    """Starts a Wine program with its output going to the file output, never to a pipe."""
    with open(output, "ab" if append else "wb") as out:
        return subprocess.Popen(["wine"] + args, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                cwd=cwd)


def restart_prefix(script, started=()):
    """Ends every program of the prefix, reaps the wine processes started for it, then starts
    the prefix's services again, detached."""
    subprocess.run(["wineserver", "-k"], timeout=60, **QUIET)
    # The killed server takes a moment to go; a program started meanwhile may reach it and fail.
    subprocess.run(["wineserver", "-w"], timeout=60, **QUIET)
    for process in started:
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    subprocess.run([script, "start"], timeout=180, check=True, **QUIET)


def report(name, faults, seconds):
    """One line per case; True when it passed."""
    if faults:
        print(f"FAIL {name} ({seconds:.1f} s): " + "; ".join(faults), flush=True)
        return False
    print(f"PASS {name} ({seconds:.1f} s)", flush=True)
    return True
