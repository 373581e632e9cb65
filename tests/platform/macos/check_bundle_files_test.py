#!/usr/bin/env python3
"""platform/macos/bundle/check-bundle-files fails when a bundle description or
entitlement file loses what a deliverable relies on: run on a copy of the
bundle files with one thing taken away, it must fail and name it.

usage: check_bundle_files_test.py
"""
import pathlib
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[3]
CHECK = ROOT / "platform" / "macos" / "bundle" / "check-bundle-files"


def without(key):
    return lambda plist: plist.pop(key)


def setting(key, value):
    return lambda plist: plist.__setitem__(key, value)


# File, change, what the failure must name.
CASES = [
    ("floatmere-extension-Info.plist", without("LSBackgroundOnly"), "LSBackgroundOnly"),
    ("floatmere-extension-Info.plist", setting("LSBackgroundOnly", False), "LSBackgroundOnly"),
    ("floatmere-extension-Info.plist", setting("CFBundlePackageType", "BNDL"), "CFBundlePackageType"),
    ("floatmere-extension.entitlements", without("com.apple.security.application-groups"),
     "com.apple.security.application-groups"),
    ("floatmere-extension.entitlements",
     setting("com.apple.security.application-groups", ["com.quenwick.Floatmere"]), "team QX4TR8WM2K"),
    ("floatmere-extension.entitlements",
     setting("com.apple.security.application-groups", ["AB12CD34EF.com.quenwick.Floatmere"]), "team QX4TR8WM2K"),
    ("FloatmereExtension.entitlements",
     setting("com.apple.security.application-groups", ["group.com.quenwick.Floatmere"]), "team QX4TR8WM2K"),
    # The App Store's app and the extension it carries.
    ("FloatmereSafari.entitlements", without("com.apple.security.app-sandbox"), "com.apple.security.app-sandbox"),
    ("FloatmereSafari-Info.plist", without("LSApplicationCategoryType"), "LSApplicationCategoryType"),
    ("FloatmereSafari-Info.plist", setting("LSUIElement", True), "LSUIElement"),
    ("FloatmereSafari-Info.plist", setting("CFBundleShortVersionString", "2.0"), "CFBundleShortVersionString"),
    ("FloatmereSafari-Info.plist", setting("CFBundleIdentifier", "com.quenwick.Floatmere"), "CFBundleIdentifier"),
    ("FloatmereExtension-Info.plist", setting("CFBundleIdentifier", "com.quenwick.Floatmere.Extension"),
     "CFBundleIdentifier"),
    ("Floatmere-Info.plist", setting("CFBundleShortVersionString", "1.0"), "CFBundleShortVersionString"),
    ("FloatmereExtension-Info.plist", without("CFBundleVersion"), "CFBundleVersion"),
    ("floatmere-extension-Info.plist", without("NSHumanReadableCopyright"), "NSHumanReadableCopyright"),
]


class CheckBundleFilesTest(unittest.TestCase):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        # The parts of the tree the check reads, copied.
        self.macos = pathlib.Path(work.name) / "platform" / "macos"
        shutil.copytree(ROOT / "platform" / "macos" / "bundle", self.macos / "bundle")
        shutil.copy(ROOT / "platform" / "macos" / "SafariWebExtensionHandler.mm", self.macos)
        (self.macos.parent.parent / "host").mkdir()
        shutil.copy(ROOT / "host" / "safari_web_extension_handler.hpp", self.macos.parent.parent / "host")
        (self.macos.parent.parent / "app" / "core").mkdir(parents=True)
        shutil.copy(ROOT / "app" / "core" / "identity.hpp", self.macos.parent.parent / "app" / "core")
        shutil.copy(ROOT / "CMakeLists.txt", self.macos.parent.parent)

    def run_check(self):
        return subprocess.run([sys.executable, str(CHECK), str(self.macos)], capture_output=True, text=True,
                              timeout=60)

    def assert_fails_naming(self, named):
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn(named, result.stderr)

    def test_the_copy_as_it_is_passes(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_what_is_taken_away_is_named(self):
        for file, change, named in CASES:
            with self.subTest(file=file, named=named):
                path = self.macos / "bundle" / file
                original = path.read_bytes()
                plist = plistlib.loads(original)
                change(plist)
                path.write_bytes(plistlib.dumps(plist))
                try:
                    result = self.run_check()
                finally:
                    path.write_bytes(original)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(file, result.stderr)
                self.assertIn(named, result.stderr)

    def test_an_xcode_identifier_that_disagrees_fails(self):
        cmake = self.macos.parent.parent / "CMakeLists.txt"
        cmake.write_text(cmake.read_text().replace("com.quenwick.Floatmere.floatmere-extension)", "com.example.host)"))
        self.assert_fails_naming("com.example.host")

    def test_an_extension_identifier_the_application_does_not_ask_for_fails(self):
        identity = self.macos.parent.parent / "app" / "core" / "identity.hpp"
        identity.write_text(identity.read_text().replace("com.quenwick.Floatmere.Safari.Extension",
                                                         "com.quenwick.Floatmere.Extension"))
        self.assert_fails_naming("identity.hpp")

    def test_a_missing_safari_app_description_fails(self):
        (self.macos / "bundle" / "FloatmereSafari-Info.plist").unlink()
        self.assert_fails_naming("FloatmereSafari-Info.plist")

    def test_a_project_without_a_version_fails(self):
        cmake = self.macos.parent.parent / "CMakeLists.txt"
        cmake.write_text(re.sub(r"project\(Floatmere VERSION \S+ ", "project(Floatmere ", cmake.read_text()))
        self.assert_fails_naming("VERSION")

    def test_a_missing_host_description_fails(self):
        (self.macos / "bundle" / "floatmere-extension-Info.plist").unlink()
        self.assert_fails_naming("floatmere-extension-Info.plist")


if __name__ == "__main__":
    unittest.main(verbosity=2)
