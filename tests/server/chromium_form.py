#!/usr/bin/env python3
"""Fills a form in headless Chromium as a person would and prints the answer page's text.

Usage: chromium_form.py CHROMIUM PROFILE_DIR URL BUTTON_SELECTOR ID=VALUE...

Opens URL, sets each field (by element id), clicks the button and waits for the next page.
Standard library only: a minimal client of Chromium's DevTools websocket.
"""
import base64
import json
import os
import socket
import struct
import subprocess
import sys
import time
import urllib.request


class DevTools:
    def __init__(self, port, path):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            (f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
             f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self.sock.recv(4096)
        self.buffer = self.buffer.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0

    def _send(self, message):
        data = json.dumps(message).encode()
        mask = os.urandom(4)
        n = len(data)
        if n < 126:
            head = bytes([0x81, 0x80 | n])
        elif n < 65536:
            head = bytes([0x81, 0x80 | 126]) + struct.pack(">H", n)
        else:
            head = bytes([0x81, 0x80 | 127]) + struct.pack(">Q", n)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("DevTools closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def _receive(self):
        _, b2 = self._read(2)
        n = b2 & 0x7F
        if n == 126:
            n = struct.unpack(">H", self._read(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self._read(8))[0]
        return json.loads(self._read(n))

    def call(self, method, **params):
        self.next_id += 1
        self._send({"id": self.next_id, "method": method, "params": params})
        while True:
            message = self._receive()
            if message.get("id") == self.next_id:
                return message.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")


def main():
    browser, profile, url, button = sys.argv[1:5]
    fields = dict(arg.split("=", 1) for arg in sys.argv[5:])
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--remote-debugging-port=0",
             "--user-data-dir=" + profile]
    if os.getuid() == 0:
        flags.append("--no-sandbox")
    chromium = subprocess.Popen([browser] + flags + [url], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and "\n" in open(port_file).read()):
            if time.time() > deadline:
                sys.exit("chromium_form: Chromium did not open its DevTools port")
            time.sleep(0.05)
        port = int(open(port_file).read().split("\n")[0])
        pages = []
        while not pages:
            if time.time() > deadline:
                sys.exit("chromium_form: no page")
            listing = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
            pages = [p for p in listing if p.get("type") == "page"]
            time.sleep(0.05)
        tools = DevTools(port, pages[0]["webSocketDebuggerUrl"].split(str(port), 1)[1])
        ready = f"document.readyState == 'complete' && !!document.querySelector({json.dumps(button)})"
        while not tools.evaluate(ready):
            if time.time() > deadline:
                sys.exit("chromium_form: the form did not appear")
            time.sleep(0.05)
        script = "".join(f"document.getElementById({json.dumps(k)}).value = {json.dumps(v)};"
                         for k, v in fields.items())
        tools.evaluate(script + f"document.querySelector({json.dumps(button)}).click(); true")
        # The answer is a new page: wait until the form's page is gone.
        while tools.evaluate(f"!!document.querySelector({json.dumps(button)})") is not False or \
                tools.evaluate("document.readyState") != "complete":
            if time.time() > deadline:
                break
            time.sleep(0.05)
        print(tools.evaluate("document.body ? document.body.innerText : ''") or "")
    finally:
        chromium.terminate()
        chromium.wait()


if __name__ == "__main__":
    main()
