#!/usr/bin/env python3
"""Talks to floatmere-extension the way a browser does: native-messaging
frames (a 32-bit length in the machine's byte order, then UTF-8 JSON) on the
host's standard input and output. The stored settings are checked with
Python's own property-list reader and written by it where another program's
values are needed.

usage: host_protocol_test.py PATH_TO_FLOATMERE_EXTENSION

Every case runs the host on a fresh home folder made under $HOME, which the
test runner points at a throwaway folder.
"""
import datetime
import json
import os
import plistlib
import struct
import subprocess
import sys
import tempfile
import unittest

HOST = ""
GROUP = "QX4TR8WM2K.com.quenwick.Floatmere"
MAX_LENGTH = 64 * 1024 * 1024


def frame(message):
    body = message if isinstance(message, bytes) else json.dumps(message).encode()
    return struct.pack("=I", len(body)) + body


def set_message(settings):
    return {"type": "set", "settings": settings}


def parse_replies(data):
    replies = []
    while data:
        (length,) = struct.unpack("=I", data[:4])
        body = data[4:4 + length]
        if len(body) != length:
            raise AssertionError("reply frame cut short")
        replies.append(json.loads(body.decode("utf-8")))
        data = data[4 + length:]
    return replies


class HostTest(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("HOME") or tempfile.gettempdir()
        os.makedirs(base, exist_ok=True)
        self.home_dir = tempfile.TemporaryDirectory(dir=base)
        self.addCleanup(self.home_dir.cleanup)
        self.home = self.home_dir.name
        self.folder = os.path.join(self.home, "Library", "Group Containers", GROUP, "Library", "Preferences")
        self.plist = os.path.join(self.folder, GROUP + ".plist")

    # -- helpers

    def run_host(self, data, args=(), stdin=None, stdout=None):
        return subprocess.run([HOST, *args], input=data, stdin=stdin, stdout=stdout or subprocess.PIPE,
                              stderr=subprocess.PIPE, env={**os.environ, "HOME": self.home}, timeout=120)

    def exchange(self, *messages, args=()):
        """One host process, one frame per message; returns the replies."""
        result = self.run_host(b"".join(frame(m) for m in messages), args)
        self.assertEqual(result.returncode, 0, result.stderr)
        replies = parse_replies(result.stdout)
        self.assertEqual(len(replies), len(messages))
        return replies

    def settings_of(self, *messages):
        return [reply["settings"] for reply in self.exchange(*messages)]

    def store(self, domain):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.plist, "wb") as f:
            plistlib.dump(domain, f, fmt=plistlib.FMT_BINARY)

    def stored(self):
        with open(self.plist, "rb") as f:
            return plistlib.load(f)

    def raw(self, path=None):
        with open(path or self.plist, "rb") as f:
            return f.read()

    def assertSameTyped(self, actual, expected):
        """Equal, and of the same types all the way down (True is not 1)."""
        self.assertEqual(actual, expected)
        self.assertIs(type(actual), type(expected))
        if isinstance(expected, dict):
            for key in expected:
                self.assertSameTyped(actual[key], expected[key])
        elif isinstance(expected, list):
            for a, e in zip(actual, expected):
                self.assertSameTyped(a, e)

    # -- requests

    def test_read_on_an_empty_suite(self):
        self.assertEqual(self.exchange({"type": "get"}), [{"settings": {}}])
        self.assertFalse(os.path.exists(self.plist))

    def test_browser_arguments_are_ignored(self):
        chromium = ["chrome-extension://abcdefghijklmnopabcdefghijklmnop/"]
        firefox = [os.path.join(self.home, "com.quenwick.floatmere.json"), "floatmere@quenwick.com"]
        self.assertEqual(self.exchange(set_message({"a": True}), args=chromium), [{"settings": {"a": True}}])
        self.assertEqual(self.exchange({}, args=firefox), [{"settings": {"a": True}}])

    def test_set_messages_merge_across_processes(self):
        self.assertEqual(self.settings_of(set_message({"a": True})), [{"a": True}])
        self.assertEqual(self.settings_of(set_message({"b": False})), [{"a": True, "b": False}])
        self.assertSameTyped(self.stored(), {"extensionSettings": {"a": True, "b": False}})
        self.assertEqual(self.raw()[:8], b"bplist00")

    def test_values_that_are_not_booleans_are_ignored(self):
        self.store({"extensionSettings": {"a": False}})
        self.assertEqual(self.settings_of(set_message({"a": "yes", "b": True, "c": 1, "d": [True], "e": {"x": True}})),
                         [{"a": False, "b": True}])
        self.assertSameTyped(self.stored(), {"extensionSettings": {"a": False, "b": True}})

    def test_empty_settings_rewrite_the_dictionary_unchanged(self):
        self.store({"extensionSettings": {"a": True}, "appKey": "kept"})
        before = os.stat(self.plist).st_ino
        self.assertEqual(self.settings_of(set_message({})), [{"a": True}])
        self.assertNotEqual(os.stat(self.plist).st_ino, before, "the file was not written again")
        self.assertSameTyped(self.stored(), {"extensionSettings": {"a": True}, "appKey": "kept"})

    def test_only_the_exact_type_set_stores(self):
        self.store({"extensionSettings": {"a": True}})
        original = self.raw()
        for message in ({"type": "Set", "settings": {"b": True}},
                        {"type": "get", "settings": {"b": True}},
                        {"type": "SET", "settings": {"b": True}},
                        {"settings": {"b": True}},
                        {"type": 1, "settings": {"b": True}},
                        {"type": None, "settings": {"b": True}},
                        {"type": "set"},
                        {"type": "set", "settings": [{"b": True}]},
                        {"type": "set", "settings": None}):
            with self.subTest(message=message):
                self.assertEqual(self.settings_of(message), [{"a": True}])
                self.assertEqual(self.raw(), original)

    def test_null_settings_are_values_that_are_not_booleans(self):
        self.store({"extensionSettings": {"a": True}})
        self.assertEqual(self.settings_of(set_message({"a": None, "b": False})), [{"a": True, "b": False}])

    def test_values_written_by_others_are_returned_and_kept(self):
        when = datetime.datetime(2024, 3, 14, 9, 26, 53)
        others = {"i": 7, "neg": -3, "r": 2.5, "whole": 3.0, "s": "text", "d": when, "x": b"\xde\xad\xbe\xef",
                  "l": [1, "two", b"\x00"], "nested": {"k": False}}
        self.store({"extensionSettings": dict(others, flag=True), "appKey": 5})
        as_json = {"i": 7, "neg": -3, "r": 2.5, "whole": 3.0, "s": "text", "d": "2024-03-14T09:26:53Z",
                   "x": "3q2+7w==", "l": [1, "two", "AA=="], "nested": {"k": False}, "flag": True}
        self.assertEqual(self.settings_of({}), [as_json])
        reply = self.exchange(set_message({"i": True, "s": 3, "new": False}))[0]["settings"]
        self.assertEqual(reply, dict(as_json, i=True, new=False))
        self.assertIsInstance(reply["whole"], float)
        self.assertSameTyped(self.stored(),
                             {"extensionSettings": dict(others, flag=True, i=True, new=False), "appKey": 5})

    def test_messages_that_are_not_json_objects_read(self):
        self.store({"extensionSettings": {"a": True}})
        original = self.raw()
        bodies = [b"nonsense", b"", b"[1, 2]", b'"set"', b"null", b"42", b'{"type": "set", "settings": {"b": true}',
                  b'{"type": "set", "settings": {"\xff": true}}']
        self.assertEqual(self.settings_of(*bodies), [{"a": True}] * len(bodies))
        self.assertEqual(self.raw(), original)

    def test_stored_settings_that_are_not_a_dictionary(self):
        self.store({"extensionSettings": "garbage", "appKey": 5})
        self.assertEqual(self.settings_of({}), [{}])
        self.assertEqual(self.settings_of(set_message({"a": True})), [{"a": True}])
        self.assertSameTyped(self.stored(), {"extensionSettings": {"a": True}, "appKey": 5})

    def test_group_file_that_is_not_a_property_list_is_kept_aside(self):
        os.makedirs(self.folder)
        for n, junk in enumerate((b"not a property list", b"bplist00 cut"), start=1):
            with open(self.plist, "wb") as f:
                f.write(junk)
            self.assertEqual(self.settings_of({}), [{}])
            self.assertEqual(self.raw(), junk)
            self.assertEqual(self.settings_of(set_message({"a": True})), [{"a": True}])
            self.assertEqual(self.raw(f"{self.plist}.corrupt-{n}"), junk)
            self.assertSameTyped(self.stored(), {"extensionSettings": {"a": True}})
        self.assertEqual(self.raw(f"{self.plist}.corrupt-1"), b"not a property list")

    # -- framing

    def test_input_ending_inside_a_frame(self):
        for name, tail in (("inside the length", b"\x05\x00"),
                           ("inside the body", struct.pack("=I", 100) + b'{"type": "s')):
            with self.subTest(name):
                alone = self.run_host(tail)
                self.assertEqual((alone.returncode, alone.stdout), (0, b""))
                self.assertFalse(os.path.exists(self.plist))
                after = self.run_host(frame(set_message({"a": True})) + tail)
                self.assertEqual(after.returncode, 0)
                self.assertEqual(parse_replies(after.stdout), [{"settings": {"a": True}}])
                os.remove(self.plist)

    def test_length_above_64_mib_is_refused_unread(self):
        too_long = struct.pack("=I", MAX_LENGTH + 1) + json.dumps(set_message({"a": True})).encode()
        alone = self.run_host(too_long)
        self.assertNotEqual(alone.returncode, 0)
        self.assertEqual(alone.stdout, b"")
        self.assertFalse(os.path.exists(self.plist))
        # Nothing after the refused frame is answered either.
        between = self.run_host(frame({}) + too_long + frame(set_message({"b": True})))
        self.assertEqual(parse_replies(between.stdout), [{"settings": {}}])
        self.assertFalse(os.path.exists(self.plist))

    def test_no_input_no_output(self):
        result = self.run_host(b"")
        self.assertEqual((result.returncode, result.stdout), (0, b""))

    # -- overlapping requests

    def test_overlapping_hosts_lose_no_change(self):
        processes, requests = 8, 100
        work = os.path.join(self.home, "work")
        os.makedirs(work)
        running = []
        for p in range(processes):
            with open(os.path.join(work, f"in-{p}"), "wb") as f:
                f.write(b"".join(frame(set_message({f"p{p}-k{i}": i % 2 == 0})) for i in range(requests)))
        # Every host gets all its frames at once and writes to a file, so that
        # none waits for this script while the others run.
        for p in range(processes):
            with open(os.path.join(work, f"in-{p}"), "rb") as stdin, open(os.path.join(work, f"out-{p}"), "wb") as out:
                running.append(subprocess.Popen([HOST], stdin=stdin, stdout=out, stderr=subprocess.PIPE,
                                                env={**os.environ, "HOME": self.home}))
        for process in running:
            _, err = process.communicate(timeout=300)
            self.assertEqual(process.returncode, 0, err)
        for p in range(processes):
            replies = parse_replies(self.raw(os.path.join(work, f"out-{p}")))
            self.assertEqual(len(replies), requests)
            for i, reply in enumerate(replies):
                # Each reply holds every change this host made so far.
                mine = {k: v for k, v in reply["settings"].items() if k.startswith(f"p{p}-")}
                self.assertEqual(mine, {f"p{p}-k{j}": j % 2 == 0 for j in range(i + 1)})
        expected = {f"p{p}-k{i}": i % 2 == 0 for p in range(processes) for i in range(requests)}
        self.assertSameTyped(self.stored(), {"extensionSettings": expected})

    # -- manifest

    def test_manifests(self):
        host = os.path.realpath(HOST)
        for browser, ext_id, key, allowed in (
                ("chromium", "abcdefghijklmnopabcdefghijklmnop", "allowed_origins",
                 ["chrome-extension://abcdefghijklmnopabcdefghijklmnop/"]),
                ("firefox", "floatmere@quenwick.com", "allowed_extensions", ["floatmere@quenwick.com"]),
                ("firefox", "{daf44bf7-a45e-4450-979c-91cf07434c3d}", "allowed_extensions",
                 ["{daf44bf7-a45e-4450-979c-91cf07434c3d}"])):
            with self.subTest(browser=browser, id=ext_id):
                result = self.run_host(None, ["--manifest", browser, ext_id], stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 0, result.stderr)
                manifest = json.loads(result.stdout)
                self.assertEqual(manifest, {"name": "com.quenwick.floatmere", "description": manifest["description"],
                                            "path": host, "type": "stdio", key: allowed})
                self.assertTrue(os.path.isabs(manifest["path"]))
                self.assertTrue(manifest["description"])

    def test_manifest_refuses_what_is_not_an_extension_id(self):
        for args in (["chromium", "ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP"],
                     ["chromium", 'abcdefghijklmnop/"],"x":["abcdefg'],
                     ["chromium", "abcdefghijklmnopabcdefghijklmnop/"],
                     ["firefox", "not an id"],
                     ["firefox", "daf44bf7-a45e-4450-979c-91cf07434c3d"],
                     ["safari", "abcdefghijklmnopabcdefghijklmnop"],
                     ["chromium"],
                     []):
            with self.subTest(args=args):
                result = self.run_host(None, ["--manifest", *args], stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr.strip())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HOST = sys.argv.pop(1)
    unittest.main(verbosity=2)
