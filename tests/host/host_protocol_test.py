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
import base64
import datetime
import hashlib
import json
import os
import plistlib
import pty
import resource
import struct
import subprocess
import sys
import tempfile
import unittest

HOST = ""
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
GROUP = "QX4TR8WM2K.com.quenwick.Floatmere"
MAX_LENGTH = 64 * 1024 * 1024
MAX_REPLY = 1024 * 1024  # what Chromium and Firefox accept from a host


def frame(message):
    body = message if isinstance(message, bytes) else json.dumps(message).encode()
    return struct.pack("=I", len(body)) + body


def set_message(settings):
    return {"type": "set", "settings": settings}


def binary_plist(objects, top=0):
    """A binary property list of the given encoded objects, which refer to
    each other by 4-byte indexes."""
    data = b"bplist00"
    offsets = []
    for encoded in objects:
        offsets.append(len(data))
        data += encoded
    table = len(data)
    data += b"".join(struct.pack(">I", offset) for offset in offsets)
    return data + bytes(6) + bytes([4, 4]) + struct.pack(">QQQ", len(objects), top, table)


def nested_arrays(depth):
    """Arrays `depth` deep in a binary property list, each the next one's only item."""
    return binary_plist([b"\xa1" + struct.pack(">I", i + 1) for i in range(depth)] + [b"\xa0"])


def parse_replies(data):
    replies = []
    while data:
        (length,) = struct.unpack("=I", data[:4])
        body = data[4:4 + length]
        if len(body) != length:
            raise AssertionError("reply frame cut short")
        if length > MAX_REPLY:
            raise AssertionError(f"a reply of {length} bytes, more than a browser accepts")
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

    def exchange_failing(self, *messages, preexec_fn=None):
        """One host process; every reply carries an "error", which standard
        error tells too. Returns the replies."""
        result = subprocess.run([HOST], input=b"".join(frame(m) for m in messages), capture_output=True,
                                env={**os.environ, "HOME": self.home}, preexec_fn=preexec_fn, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        replies = parse_replies(result.stdout)
        self.assertEqual(len(replies), len(messages))
        for reply in replies:
            self.assertIsInstance(reply.get("error"), str, reply)
        # One readable line each, whatever the error quotes.
        self.assertEqual(result.stderr.count(b"\n"), len(messages), result.stderr)
        self.assertNotIn(b"\x00", result.stderr)
        return replies

    def leftovers(self, folder=None):
        """Files of the folder other than the property list and its lock."""
        names = set(os.listdir(folder or self.folder))
        return names - {GROUP + ".plist", GROUP + ".plist.lock"}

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

    # -- faults

    def test_a_set_that_cannot_be_stored_answers_what_is_stored_and_why(self):
        def size_limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        big = {f"setting-{i}": True for i in range(1000)}
        # A file-size limit stands in for a full disk: the write fails
        # (SIGXFSZ does not end the host) and leaves no temporary file.
        self.store({"extensionSettings": {"a": True}})
        original = self.raw()
        replies = self.exchange_failing(set_message(big), preexec_fn=size_limit)
        self.assertEqual(replies[0]["settings"], {"a": True})
        self.assertEqual(self.raw(), original)
        self.assertEqual(self.leftovers(), set())
        # Within the limit the same host stores as ever.
        self.assertEqual(self.settings_of(set_message({"b": True})), [{"a": True, "b": True}])

    def test_preferences_folder_that_cannot_be_made(self):
        # The folder a symbolic link to nowhere: no lock, no write, and a read
        # of nothing stored.
        os.makedirs(os.path.dirname(self.folder))
        os.symlink(os.path.join(self.home, "nowhere", "at all"), self.folder)
        self.assertEqual(self.settings_of({}), [{}])
        self.assertEqual([r["settings"] for r in self.exchange_failing(set_message({"a": True}))], [{}])

    @unittest.skipIf(os.geteuid() == 0, "permissions do not hold for root")
    def test_read_only_preferences_folder(self):
        self.store({"extensionSettings": {"a": True}})
        os.chmod(self.folder, 0o555)
        self.addCleanup(os.chmod, self.folder, 0o755)
        self.assertEqual([r["settings"] for r in self.exchange_failing(set_message({"b": True}))], [{"a": True}])
        self.assertEqual(self.stored(), {"extensionSettings": {"a": True}})

    def test_settings_that_cannot_be_locked_are_read_with_an_error(self):
        # A folder where the lock file should be: a read shows what is stored
        # and says that nothing can be stored, as a set does.
        self.store({"extensionSettings": {"a": True}})
        os.makedirs(self.plist + ".lock")
        result = self.run_host(frame({}) + frame(set_message({"b": True})))
        replies = parse_replies(result.stdout)
        self.assertEqual([reply["settings"] for reply in replies], [{"a": True}, {"a": True}])
        self.assertTrue(all("error" in reply for reply in replies))
        self.assertEqual(result.stderr.count(b"cannot lock " + self.plist.encode() + b".lock: "), 2, result.stderr)
        self.assertEqual(self.stored(), {"extensionSettings": {"a": True}})

    def test_group_container_is_made_by_the_first_request(self):
        container = os.path.dirname(os.path.dirname(self.folder))
        self.assertFalse(os.path.exists(container))
        self.assertEqual(self.exchange({}), [{"settings": {}}])
        self.assertTrue(os.path.isdir(self.folder))

    def test_group_container_that_cannot_be_made_is_an_error_for_every_request(self):
        # A file where the group containers' folder should be.
        os.makedirs(os.path.join(self.home, "Library"))
        with open(os.path.join(self.home, "Library", "Group Containers"), "wb") as f:
            f.write(b"not a folder")
        replies = self.exchange_failing({}, set_message({"a": True}))
        self.assertEqual([reply["settings"] for reply in replies], [{}, {}])
        result = self.run_host(frame({}))
        self.assertIn(b"cannot create the folder " + self.folder.encode(), result.stderr)

    def test_preferences_path_that_is_a_folder(self):
        os.makedirs(os.path.join(self.plist, "inside"))
        replies = self.exchange_failing({}, set_message({"a": True}))
        self.assertEqual([reply["settings"] for reply in replies], [{}, {}])
        self.assertEqual(os.listdir(self.plist), ["inside"])
        self.assertEqual(self.leftovers(), set())

    def test_implausibly_deep_or_self_multiplying_files_are_corrupt(self):
        os.makedirs(self.folder)
        # What libplist would recurse into until the stack ran out, or parse
        # again for every reference: 2 ** 60 values from 60 arrays.
        doubling = binary_plist([b"\xa2" + struct.pack(">II", i + 1, i + 1) for i in range(60)] + [b"\x09"])
        deep_xml = (b'<?xml version="1.0"?><plist version="1.0">' + b"<array>" * 100000 + b"</array>" * 100000
                    + b"</plist>")
        for n, (name, junk) in enumerate((("binary", nested_arrays(100000)), ("doubling", doubling),
                                          ("xml", deep_xml)), start=1):
            with self.subTest(name):
                with open(self.plist, "wb") as f:
                    f.write(junk)
                self.assertEqual(self.settings_of({}), [{}])
                self.assertEqual(self.settings_of(set_message({"a": True})), [{"a": True}])
                self.assertEqual(self.raw(f"{self.plist}.corrupt-{n}"), junk)
                self.assertSameTyped(self.stored(), {"extensionSettings": {"a": True}})

    def test_names_holding_nul_are_refused_whole(self):
        self.store({"extensionSettings": {"a": True}})
        original = self.raw()
        reply = self.exchange_failing(set_message({"b": True, "a\u0000x": True, "a\u0000y": False}))[0]
        self.assertEqual(reply["settings"], {"a": True})
        self.assertIn("a\u0000", reply["error"])
        self.assertIn("NUL", reply["error"])
        self.assertEqual(self.raw(), original)

    def test_every_reply_fits_what_a_browser_accepts(self):
        # A set that would pass the bound is refused whole; one that stays
        # within it is stored.
        long_names = {f"{i:06d}" + "n" * 1000: True for i in range(900)}
        self.assertEqual(self.settings_of(set_message(long_names)), [long_names])
        more = {f"more-{i:06d}" + "n" * 1000: False for i in range(200)}
        reply = self.exchange_failing(set_message(more))[0]
        self.assertEqual(reply["settings"], long_names)
        self.assertEqual(self.stored(), {"extensionSettings": long_names})
        # Written by someone else, too large to send at all.
        self.store({"extensionSettings": dict(long_names, text="t" * MAX_REPLY)})
        replies = self.exchange_failing({}, set_message({"a": True}))
        self.assertEqual([set(reply) for reply in replies], [{"error"}, {"error"}])
        self.assertNotIn("a", self.stored()["extensionSettings"])

    def test_symbolic_link_is_written_through_to_its_target(self):
        elsewhere = os.path.join(self.home, "elsewhere")
        os.makedirs(elsewhere)
        os.makedirs(self.folder)
        target = os.path.join(elsewhere, "settings.plist")
        with open(target, "wb") as f:
            plistlib.dump({"extensionSettings": {"a": True}, "appKey": 5}, f, fmt=plistlib.FMT_BINARY)
        os.symlink(target, self.plist)
        self.assertEqual(self.settings_of(set_message({"b": False})), [{"a": True, "b": False}])
        self.assertEqual(os.readlink(self.plist), target)
        with open(target, "rb") as f:
            self.assertEqual(plistlib.load(f), {"extensionSettings": {"a": True, "b": False}, "appKey": 5})
        self.assertEqual(os.listdir(elsewhere), ["settings.plist"])
        # A corrupt target is kept aside beside itself.
        with open(target, "wb") as f:
            f.write(b"junk")
        self.assertEqual(self.settings_of(set_message({"c": True})), [{"c": True}])
        self.assertEqual(self.raw(target + ".corrupt-1"), b"junk")
        # A link to nothing is not written through: nothing is created where it points.
        os.remove(target)
        self.assertEqual([r["settings"] for r in self.exchange_failing(set_message({"a": True}))], [{}])
        self.assertEqual(sorted(os.listdir(elsewhere)), ["settings.plist.corrupt-1"])
        self.assertTrue(os.path.islink(self.plist))

    def test_deep_json_is_skipped_while_parsing(self):
        depth = 8 * 1024 * 1024  # its parsed tree would take more than a gigabyte
        body = b'{"type": "set", "settings": {"a": true, "deep": ' + b"[" * depth + b"]" * depth + b"}}"
        work = os.path.join(self.home, "work")
        os.makedirs(work)
        with open(os.path.join(work, "in"), "wb") as f:
            f.write(frame(body))
        with open(os.path.join(work, "in"), "rb") as stdin, open(os.path.join(work, "out"), "wb") as out:
            process = subprocess.Popen([HOST], stdin=stdin, stdout=out, env={**os.environ, "HOME": self.home})
            _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(parse_replies(self.raw(os.path.join(work, "out"))), [{"settings": {"a": True}}])
        # Kilobytes on Linux, bytes on a Mac.
        self.assertLess(usage.ru_maxrss * (1 if sys.platform == "darwin" else 1024), 400 * 1024 * 1024)

    def test_frame_refused_for_its_length_says_why(self):
        result = self.run_host(struct.pack("=I", MAX_LENGTH + 1))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn(b"64 MiB", result.stderr)

    def test_home_folder_that_does_not_exist_is_not_made(self):
        home = os.path.join(self.home, "gone")
        result = subprocess.run([HOST], input=frame({}) + frame(set_message({"a": True})), capture_output=True,
                                env={**os.environ, "HOME": home}, timeout=120)
        self.assertEqual(result.returncode, 0)
        self.assertEqual([reply["settings"] for reply in parse_replies(result.stdout)], [{}, {}])
        self.assertTrue(all("error" in reply for reply in parse_replies(result.stdout)))
        self.assertIn(home.encode(), result.stderr)
        self.assertFalse(os.path.exists(home))
        # Under a home that exists, the group container's folders are made.
        os.makedirs(home)
        result = subprocess.run([HOST], input=frame(set_message({"a": True})), capture_output=True,
                                env={**os.environ, "HOME": home}, timeout=120)
        self.assertEqual(parse_replies(result.stdout), [{"settings": {"a": True}}])

    def test_temporary_files_of_killed_writers_are_removed(self):
        gone = subprocess.Popen(["true"])
        gone.wait()
        self.store({"extensionSettings": {"a": True}})
        stale = f"{self.plist}.tmp.{gone.pid}.0"
        alive = f"{self.plist}.tmp.{os.getpid()}.0"
        other = f"{self.plist}.tmp.notes"
        for name in (stale, alive, other):
            with open(name, "wb") as f:
                f.write(b"partial")
        self.assertEqual(self.settings_of({}), [{"a": True}])
        self.assertEqual(self.leftovers(), {os.path.basename(alive), os.path.basename(other)})

    # -- framing

    def test_input_ending_inside_a_frame(self):
        for name, tail in (("inside the length", b"\x05\x00"),
                           ("inside the body", struct.pack("=I", 100) + b'{"type": "s')):
            with self.subTest(name):
                alone = self.run_host(tail)
                self.assertEqual((alone.returncode, alone.stdout), (1, b""))
                self.assertFalse(os.path.exists(self.plist))
                after = self.run_host(frame(set_message({"a": True})) + tail)
                self.assertEqual(after.returncode, 1)
                self.assertEqual(parse_replies(after.stdout), [{"settings": {"a": True}}])
                # One line, which the browser keeps in its log.
                for result in (alone, after):
                    self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                    self.assertIn(b"ended inside a message", result.stderr)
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

    def test_manifest_started_through_a_symbolic_link_names_the_host_itself(self):
        # A browser starts the path the manifest holds: one that stays right
        # when a link is moved or removed.
        links = os.path.join(self.home, "bin")
        os.makedirs(links)
        link = os.path.join(links, "floatmere-extension")
        os.symlink(os.path.realpath(HOST), link)
        for argv0, path in ((link, os.environ.get("PATH", "")), ("floatmere-extension", links)):
            with self.subTest(started_as=argv0):
                result = subprocess.run([argv0, "--manifest", "firefox", "floatmere@quenwick.com"],
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        env={**os.environ, "HOME": self.home, "PATH": path}, timeout=120)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(json.loads(result.stdout)["path"], os.path.realpath(HOST))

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


def extension_ids():
    """The companion extension's ids as the browsers derive them from its
    manifest: Chromium's from the SHA-256 of the key (DER), its first 32 hex
    digits each mapped to a letter a to p; Firefox's as the manifest names it."""
    with open(os.path.join(ROOT, "webextension", "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    digest = hashlib.sha256(base64.b64decode(manifest["key"])).hexdigest()[:32]
    chromium = "".join(chr(ord("a") + int(digit, 16)) for digit in digest)
    return chromium, manifest["browser_specific_settings"]["gecko"]["id"]


class RegistrationTest(unittest.TestCase):
    """--install and --uninstall into a throwaway home, --help, --version,
    and the host started from a terminal."""

    # Where each browser reads a user's manifests, on the system the tests run on.
    if sys.platform == "darwin":
        FOLDERS = {browser: "Library/Application Support/" + folder for browser, folder in {
            "chrome": "Google/Chrome/NativeMessagingHosts",
            "chromium": "Chromium/NativeMessagingHosts",
            "edge": "Microsoft Edge/NativeMessagingHosts",
            "brave": "BraveSoftware/Brave-Browser/NativeMessagingHosts",
            "vivaldi": "Vivaldi/NativeMessagingHosts",
            "arc": "Arc/User Data/NativeMessagingHosts",
            "firefox": "Mozilla/NativeMessagingHosts",
        }.items()}
    else:
        FOLDERS = {
            "chrome": ".config/google-chrome/NativeMessagingHosts",
            "chromium": ".config/chromium/NativeMessagingHosts",
            "edge": ".config/microsoft-edge/NativeMessagingHosts",
            "brave": ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts",
            "vivaldi": ".config/vivaldi/NativeMessagingHosts",
            "firefox": ".mozilla/native-messaging-hosts",
        }

    def setUp(self):
        base = os.environ.get("HOME") or tempfile.gettempdir()
        os.makedirs(base, exist_ok=True)
        home = tempfile.TemporaryDirectory(dir=base)
        self.addCleanup(home.cleanup)
        self.home = home.name

    def run_host(self, *args, stdin=subprocess.DEVNULL):
        return subprocess.run([HOST, *args], stdin=stdin, capture_output=True, env={**os.environ, "HOME": self.home},
                              timeout=120)

    def manifest_path(self, browser):
        return os.path.join(self.home, self.FOLDERS[browser], "com.quenwick.floatmere.json")

    def test_install_writes_each_browsers_manifest_and_uninstall_removes_it(self):
        chromium_id, firefox_id = extension_ids()
        for browser in self.FOLDERS:
            with self.subTest(browser=browser):
                path = self.manifest_path(browser)
                installed = self.run_host("--install", browser)
                self.assertEqual(installed.returncode, 0, installed.stderr)
                self.assertIn(path.encode(), installed.stdout)
                with open(path, encoding="utf-8") as f:
                    manifest = json.load(f)
                self.assertEqual(manifest["name"], "com.quenwick.floatmere")
                self.assertEqual(manifest["path"], os.path.realpath(HOST))
                self.assertEqual(manifest["type"], "stdio")
                if browser == "firefox":
                    self.assertEqual(manifest["allowed_extensions"], [firefox_id])
                else:
                    self.assertEqual(manifest["allowed_origins"], [f"chrome-extension://{chromium_id}/"])
                # Again: the manifest is replaced, nothing is left beside it.
                self.assertEqual(self.run_host("--install", browser).returncode, 0)
                self.assertEqual(os.listdir(os.path.dirname(path)), ["com.quenwick.floatmere.json"])

                removed = self.run_host("--uninstall", browser)
                self.assertEqual(removed.returncode, 0, removed.stderr)
                self.assertIn(b"removed " + path.encode(), removed.stdout)
                self.assertFalse(os.path.exists(path))
                again = self.run_host("--uninstall", browser)
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertIn(b"nothing was removed", again.stdout)

    def test_install_refuses_what_it_cannot_do(self):
        for args in (["--install"], ["--install", "safari"], ["--install", "chrome", "extra"], ["--uninstall"]):
            with self.subTest(args=args):
                result = self.run_host(*args)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertIn(b"chrome, chromium, edge, brave, vivaldi, arc or firefox", result.stderr)
        if "arc" not in self.FOLDERS:  # Arc runs on no Linux
            result = self.run_host("--install", "arc")
            self.assertEqual((result.returncode, result.stdout), (1, b""))
            self.assertIn(b"Arc does not run on this system", result.stderr)
        self.assertEqual(os.listdir(self.home), [])

    def test_install_into_a_folder_that_cannot_be_written_says_why(self):
        # A file where the browser's folder would be: no folder can be made.
        blocking = os.path.join(self.home, self.FOLDERS["firefox"].split("/")[0])
        with open(blocking, "w") as f:
            f.write("not a folder")
        result = self.run_host("--install", "firefox")
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertIn(b"could not register the host with Firefox", result.stderr)
        self.assertIn(blocking.encode(), result.stderr)

    @unittest.skipIf(os.geteuid() == 0, "permissions do not hold for root")
    def test_install_into_a_read_only_folder_says_why(self):
        folder = os.path.dirname(self.manifest_path("chrome"))
        os.makedirs(folder)
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o755)
        result = self.run_host("--install", "chrome")
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn(b"Permission denied", result.stderr)
        self.assertEqual(os.listdir(folder), [])

    def test_help_and_version(self):
        shown = self.run_host("--help")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn(b"--install BROWSER", shown.stdout)
        self.assertIn(b"--uninstall BROWSER", shown.stdout)
        version = self.run_host("--version")
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertRegex(version.stdout.decode(), r"^floatmere-extension \S.*\n$")

    def test_a_terminal_on_standard_input_is_told_how_to_register(self):
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        try:
            result = self.run_host(stdin=terminal)
        finally:
            os.close(terminal)
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertIn(b"browsers start this host", result.stderr)
        self.assertIn(os.path.realpath(HOST).encode() + b" --install BROWSER", result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    HOST = sys.argv.pop(1)
    unittest.main(verbosity=2)
