/*
 * Runs a table of extension ids through the check that decides which may go into a host manifest.
 * In the table, a Chromium id passes with exactly 32 letters from a to p, and a Firefox id passes
 * as a braced GUID or with an @ followed by a name, up to 80 characters.
 */
#include "host/host_manifest.hpp"

#include <gtest/gtest.h>

using namespace floatmere::stdio;
using HostManifest::Browser;

namespace {

TEST(HostManifestIds, OnlyPlausibleExtensionIdsPass) {
    const struct {
        Browser browser;
        // A `std::string` so that the length limit can be met exactly: "@example.org" has 12
        // characters, so 68 letters before it make 80 and pass, while 69 make 81 and fail.
        std::string id;
        bool valid;
    } cases[] = {
        {Browser::chromium, "abcdefghijklmnopabcdefghijklmnop", true},
        {Browser::chromium, "abcdefghijklmnopabcdefghijklmno", false},    // 31
        {Browser::chromium, "abcdefghijklmnopabcdefghijklmnopa", false},  // 33
        {Browser::chromium, "abcdefghijklmnopabcdefghijklmnoq", false},   // q is no id letter
        {Browser::chromium, "ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP", false},
        {Browser::chromium, "abcdefghijklmnop/\"],\"x\":[\"abcdefg", false},
        {Browser::chromium, "", false},
        {Browser::firefox, "floatmere@quenwick.com", true},
        {Browser::firefox, "@floatmere", true},
        {Browser::firefox, "{daf44bf7-a45e-4450-979c-91cf07434c3d}", true},
        {Browser::firefox, "{DAF44BF7-A45E-4450-979C-91CF07434C3D}", true},
        {Browser::firefox, "daf44bf7-a45e-4450-979c-91cf07434c3d", false},  // a GUID needs its braces
        {Browser::firefox, "floatmere", false},
        {Browser::firefox, "name@", false},
        {Browser::firefox, "a b@example.org", false},
        {Browser::firefox, "a@example.org\n", false},
        {Browser::firefox, "x\"@example.org", false},
        {Browser::firefox, std::string(68, 'a') + "@example.org", true},   // 80
        {Browser::firefox, std::string(69, 'a') + "@example.org", false},  // 81
        {Browser::firefox, "", false},
    };
    for (const auto& c : cases) {
        // Names the id in a failure message, since the cases have no names of their own.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(HostManifest::isExtensionId(c.browser, c.id), c.valid);
    }
}

}  // namespace
