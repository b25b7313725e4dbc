#!/usr/bin/env python3
"""Headless chromium driven over its DevTools pipe, for the browser test and
the budget tool: the page runs in real time (virtual time would stop its
animation frames and race past the module's compile), and we ask it what we
want to know when it is ready. Standard library only.

    with Browser(profile) as b:
        page = b.open(url, width=360, height=640, scale=2)
        page.wait("document.title.startsWith('cascade:')", 60)
        png = page.screenshot()
"""
import base64
import json
import os
import select
import shutil
import struct
import subprocess
import time
import zlib


def free_port_server(directory):
    """python3 -m http.server on a free port of 127.0.0.1; (process, base URL)."""
    proc = subprocess.Popen(["python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", directory],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (...) ..."
    words = line.split()
    if "port" not in words:
        proc.kill()
        raise RuntimeError("http.server did not start: " + line)
    return proc, "http://127.0.0.1:%s/" % words[words.index("port") + 1]


def png_pixels(data):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), "PNG kind %d/%d" % (depth, color)
            bpp = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


class Page:
    def __init__(self, browser, session):
        self.browser, self.session = browser, session

    def call(self, method, **params):
        return self.browser.call(method, params, self.session)

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("page: %s: %s" % (expression, r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    def wait(self, expression, seconds):
        """Polls until expression is truthy; its value, or None on time-out.
        An error counts as not yet (the page may still be loading)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                v = self.eval(expression)
            except RuntimeError:
                v = None
            if v:
                return v
            time.sleep(0.1)
        return None

    def key(self, key, code, keycode):
        """A key pressed and let go (DOM key and code names, Windows key code)."""
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode)

    def touch(self, kind, p):
        """One finger's "down", "move" or "up" at p (CSS pixels)."""
        kinds = {"down": "touchStart", "move": "touchMove", "up": "touchEnd"}
        points = [] if kind == "up" else [{"x": p[0], "y": p[1], "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kinds[kind], touchPoints=points)

    def drag(self, start, end, hold=0.3, steps=8, finger=False):
        """Pressed at start (CSS pixels), held, moved to end and let go: the left
        mouse button, or with finger a touch."""
        def press(kind, p):
            if finger:
                self.touch(kind, p)
            else:
                kinds = {"down": "mousePressed", "move": "mouseMoved", "up": "mouseReleased"}
                self.call("Input.dispatchMouseEvent", type=kinds[kind], x=p[0], y=p[1], button="left",
                          buttons=0 if kind == "up" else 1, clickCount=1)
        press("down", start)
        time.sleep(hold)
        for i in range(1, steps + 1):
            f = i / steps
            press("move", (start[0] + (end[0] - start[0]) * f, start[1] + (end[1] - start[1]) * f))
            time.sleep(0.03)
        press("up", end)

    def wait_console(self, text, seconds):
        """Polls until a console line holds text; whether one did."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.eval("0")  # reading an answer takes in the console lines sent before it
            if any(text in line for line in self.console()):
                return True
            time.sleep(0.1)
        return False

    def screenshot(self):
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])

    def console(self):
        return list(self.browser.console.get(self.session, []))


class Browser:
    def __init__(self, profile, cores=None):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            raise RuntimeError("no chromium (tools/setup.sh installs it)")
        r_cmd, w_cmd = os.pipe()
        r_out, w_out = os.pipe()
        args = [exe, "--headless", "--no-sandbox", "--remote-debugging-pipe", "--user-data-dir=" + profile,
                "--no-first-run", "--mute-audio", "--autoplay-policy=no-user-gesture-required",
                "--enable-unsafe-swiftshader", "about:blank"]
        if cores:
            args = ["taskset", "-c", cores] + args

        def fds():  # the pipe wants our ends on 3 and 4, kept open across exec
            os.dup2(r_cmd, 3)
            os.dup2(w_out, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=None if os.environ.get("WEB_PAGE_DEBUG") else subprocess.DEVNULL, preexec_fn=fds,
                                     close_fds=False)
        os.close(r_cmd)
        os.close(w_out)
        self.w, self.r = os.fdopen(w_cmd, "wb", buffering=0), os.fdopen(r_out, "rb", buffering=0)
        self.buf, self.next_id, self.console = b"", 0, {}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            try:
                self.call("Browser.close", {})
            except Exception:
                pass
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def _read(self, seconds=120):
        end = time.monotonic() + seconds
        while b"\0" not in self.buf:
            if not select.select([self.r], [], [], max(0, end - time.monotonic()))[0]:
                raise TimeoutError("chromium did not answer in %d s" % seconds)
            chunk = self.r.read(65536)
            if not chunk:
                raise RuntimeError("chromium went away")
            self.buf += chunk
        msg, self.buf = self.buf.split(b"\0", 1)
        return json.loads(msg)

    def call(self, method, params, session=None):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        self.w.write(json.dumps(msg).encode() + b"\0")
        while True:
            m = self._read()
            if m.get("id") == self.next_id:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            if m.get("method") == "Runtime.consoleAPICalled":
                args = m["params"].get("args", [])
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in args)
                self.console.setdefault(m.get("sessionId"), []).append(text)

    def open(self, url, width=360, height=640, scale=1.0, before=None):
        """A new tab on url; before, when given, runs in the page ahead of its own scripts."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.call("Runtime.enable")
        page.call("Page.enable")
        if before:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=before)
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=False)
        # A touch screen as well as the mouse, as on a tablet with a pointer.
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=2)
        page.call("Page.navigate", url=url)
        return page
