#!/usr/bin/env python3
"""The editor server's delay from a didChange to the publishDiagnostics that answers it.

    bench/lsp_latency.py RENDER TEMPLATE [EDITS]

Starts `RENDER --lsp`, opens TEMPLATE (its code-page-437 bytes as text, as the editor shows
them), then sends EDITS (default 100) full-text changes, each with a new title in the first
printed line, and times each from the write of the change to the arrival of the diagnostics of
that version. Prints the median, the 90th percentile and the slowest in milliseconds; exits 1
when the server does not answer within five seconds or ends.
"""

import json
import os
import select
import statistics
import subprocess
import sys
import time
from pathlib import Path

TIMEOUT_SECONDS = 5.0


class Server:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.buffer = b""

    def send(self, message):
        body = json.dumps(message).encode("utf-8")
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def _fill(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError("no answer within %.0f s" % TIMEOUT_SECONDS)
        ready, _, _ = select.select([self.process.stdout], [], [], remaining)
        if not ready:
            raise TimeoutError("no answer within %.0f s" % TIMEOUT_SECONDS)
        chunk = os.read(self.process.stdout.fileno(), 65536)
        if not chunk:
            raise EOFError("the server ended")
        self.buffer += chunk

    def receive(self, deadline):
        while b"\r\n\r\n" not in self.buffer:
            self._fill(deadline)
        header, _, rest = self.buffer.partition(b"\r\n\r\n")
        length = None
        for line in header.split(b"\r\n"):
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        if length is None:
            raise ValueError("a message without Content-Length")
        while len(rest) < length:
            self._fill(deadline)
            header, _, rest = self.buffer.partition(b"\r\n\r\n")
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def wait_for(self, accept):
        deadline = time.monotonic() + TIMEOUT_SECONDS
        while True:
            message = self.receive(deadline)
            if accept(message):
                return message


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    render, template = sys.argv[1], Path(sys.argv[2]).resolve()
    edits = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    text = template.read_bytes().decode("cp437")
    uri = template.as_uri()
    server = Server([render, "--lsp"])

    def diagnostics_of(version):
        def accept(message):
            if message.get("method") != "textDocument/publishDiagnostics":
                return False
            params = message.get("params", {})
            return params.get("uri") == uri and params.get("version", version) == version
        return accept

    try:
        server.send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                     "params": {"processId": os.getpid(), "rootUri": template.parent.as_uri(), "capabilities": {}}})
        server.wait_for(lambda message: message.get("id") == 1)
        server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
        server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                     "params": {"textDocument": {"uri": uri, "languageId": "quorvin", "version": 1, "text": text}}})
        server.wait_for(diagnostics_of(1))
        delays = []
        for version in range(2, edits + 2):
            changed = text.replace("Recent callers of the day", "Recent callers, edit %05d" % version, 1)
            started = time.perf_counter()
            server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                         "params": {"textDocument": {"uri": uri, "version": version},
                                    "contentChanges": [{"text": changed}]}})
            server.wait_for(diagnostics_of(version))
            delays.append((time.perf_counter() - started) * 1000)
        server.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown", "params": None})
        server.wait_for(lambda message: message.get("id") == 2)
        server.send({"jsonrpc": "2.0", "method": "exit", "params": None})
    except (TimeoutError, EOFError, ValueError, BrokenPipeError) as error:
        print("the editor server failed: %s" % error, file=sys.stderr)
        server.process.kill()
        return 1
    server.process.wait(timeout=TIMEOUT_SECONDS)
    delays.sort()
    print("didChange to publishDiagnostics over %d edits: median %.3f ms, 90th percentile %.3f ms, slowest %.3f ms"
          % (len(delays), statistics.median(delays), delays[int(len(delays) * 0.9) - 1], delays[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
