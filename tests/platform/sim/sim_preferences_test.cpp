#include "platform/sim/sim_preferences.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "lib/plist_file.hpp"
#include "tests/support/temp_home.hpp"

using namespace floatmere;

namespace {

std::string run(const std::string& command) {
    std::string out;
    std::array<char, 4096> buf{};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    pclose(pipe);
    return out;
}

}  // namespace

TEST(SimPreferences, FilesAreReadBackByAnotherPropertyListReader) {
    test::TempHome home;
    sim::SimPreferences prefs(home.str());
    auto& d = prefs.standard();
    d.setObject("flag", PlistValue(true));
    d.setObject("count", PlistValue(42));
    d.setObject("negative", PlistValue(-7));
    d.setObject("ratio", PlistValue(96.5));
    d.setObject("name", PlistValue("Floatmere ✓"));
    d.setObject("lastCenter", PlistArray{260.0, 290.0});
    d.setObject("when", PlistValue(PlistDate{1741944413.0}));
    d.setObject("blob", PlistValue(PlistData{0, 1, 254, 255}));
    d.setObject("nested", PlistDictionary{{"a", PlistValue(false)}, {"list", PlistArray{1, "x"}}});

    const std::string path = home.str() + "/Library/Preferences/com.quenwick.Floatmere.plist";
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string script = std::string(FLOATMERE_SOURCE_DIR) + "/tests/platform/sim/describe_plist.py";
    EXPECT_EQ(run("python3 '" + script + "' '" + path + "'"),
              "binary\n"
              "blob: bytes 0001feff\n"
              "count: int 42\n"
              "flag: bool True\n"
              "lastCenter: list [float 260.0, float 290.0]\n"
              "name: str 'Floatmere ✓'\n"
              "negative: int -7\n"
              "nested: dict {a: bool False, list: list [int 1, str 'x']}\n"
              "ratio: float 96.5\n"
              "when: datetime 2025-03-14T09:26:53\n");
}

TEST(SimPreferences, DomainsReadWhatWasStoredAndSurviveANewInstance) {
    test::TempHome home;
    {
        sim::SimPreferences prefs(home.str());
        prefs.standard().setObject("rememberPosition", PlistValue(false));
        prefs.standard().setObject("gone", PlistValue(1));
        prefs.standard().removeObject("gone");
        prefs.suite(sim::kAppGroup)->setObject("extensionSettings", PlistDictionary{{"a", PlistValue(true)}});
    }
    sim::SimPreferences again(home.str());
    EXPECT_EQ(again.standard().object("rememberPosition"), PlistValue(false));
    EXPECT_FALSE(again.standard().object("gone"));
    EXPECT_FALSE(again.standard().object("never"));
    EXPECT_EQ(again.suite(sim::kAppGroup)->object("extensionSettings"),
              PlistValue(PlistDictionary{{"a", PlistValue(true)}}));
    EXPECT_TRUE(std::filesystem::exists(home.dir() / "Library/Group Containers" / sim::kAppGroup /
                                        "Library/Preferences" / (std::string(sim::kAppGroup) + ".plist")));
    EXPECT_EQ(again.suite(sim::kAppBundleIdentifier), nullptr);
}

TEST(SimPreferences, AFileThatIsNotAPropertyListReadsAsEmpty) {
    test::TempHome home;
    sim::SimPreferences prefs(home.str());
    std::filesystem::create_directories(home.dir() / "Library/Preferences");
    std::ofstream(home.str() + "/Library/Preferences/com.quenwick.Floatmere.plist") << "not a plist";
    EXPECT_FALSE(prefs.standard().object("anything"));
    EXPECT_EQ(plistfile::read(home.str() + "/Library/Preferences/com.quenwick.Floatmere.plist").status,
              plistfile::ReadStatus::unreadable);
}
