// The start scene's screens played in the window by scripts, each run on one data folder as
// a player's successive sessions: a name with emoji and a listed word gets the tip and a clean
// one is kept; a skin unlocked through the desktop ad network is still owned after a restart,
// while an ad closed early pays nothing; a map tried for one battle is played once and gone
// after; deleting the account quits and the next start is a new player; a simulated phone's
// insets move the screens in. Every screenshot is checked not blank.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "engine/render/Image.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

class Session : public testsupport::ScratchDir {
public:
    Session() : ScratchDir("start-screens") {}

    // Plays `steps` in a 640 x 360 window on this session's data folder; answers stderr when
    // the run failed, empty when it passed.
    std::string Play(const std::string& name, const std::string& steps,
                     const std::string& extra = "") const {
        const fs::path script = Path() / (name + ".txt");
        std::ofstream(script) << steps;
        const auto run = testsupport::RunValdrix(
            "--script '" + script.string() + "' --size 640x360 --seed 5 --battle-seconds 2 " +
                extra + " --data-dir '" + (Path() / "data").string() + "'",
            "2>'" + (Path() / "stderr.txt").string() + "'");
        if (run.ExitCode == 0) {
            return "";
        }
        std::ifstream in(Path() / "stderr.txt");
        return "exit " + std::to_string(run.ExitCode) + ": " +
               std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Shot(const std::string& name) const { return (Path() / "shots" / name).string(); }
    engine::render::Image Picture(const std::string& name) const {
        auto image = engine::render::LoadImage(Shot(name));
        EXPECT_TRUE(image) << name;
        return image ? *image : engine::render::Image{};
    }
    // A stored record as the next start reads it (none: the key is absent).
    nlohmann::json Record(const std::string& key) const {
        const engine::PrefStore store(Path() / "data" / engine::PrefStore::kFileName);
        if (!store.HasKey(key)) {
            return nullptr;
        }
        return nlohmann::json::parse(store.GetString(key), nullptr, false);
    }
};

// Distinct colours among the pixels (capped): 1 is a uniform picture.
int Colours(const engine::render::Image& image) {
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < image.Rgba.size() && seen.size() < 16; i += 4) {
        const std::uint32_t c = image.Rgba[i] | image.Rgba[i + 1] << 8 | image.Rgba[i + 2] << 16;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
            seen.push_back(c);
        }
    }
    return static_cast<int>(seen.size());
}

bool Contains(const nlohmann::json& list, int id) {
    return list.is_array() && std::find(list.begin(), list.end(), id) != list.end();
}

// The start scene with its screens set up and the ad network's first video loaded.
constexpr const char* kStart = "scene StartBattle\nwait 150\n";
// A first launch asks for the privacy consent before anything else.
constexpr const char* kFirstStart = "click Btn_agree\nscene StartBattle\nwait 150\n";
// Long enough for the desktop ad's 5 s countdown to end.
constexpr const char* kWholeAd = "wait 330\n";

TEST(StartScreens, APlayersSessionsFromNamingToDeletingTheAccount) {
    if (!testsupport::HaveDisplay()) {
        GTEST_SKIP() << "needs a display: scripts/test runs the tests under xvfb-run";
    }
    Session s;
    // First session: a name, a skin bought with an ad, an ad closed early, a map tried once.
    std::string steps = std::string(kFirstStart) +
                        "click SetMasterNameInput\n"
                        "type \\U0001F600fuck\n"
                        "tap Enter\n"
                        "wait 3\n"
                        "screenshot " +
                        s.Shot("name_refused.png") +
                        "\n"
                        "click SetMasterNameInput\n"
                        "type Ann\\U0001F600\n"
                        "tap Enter\n"
                        "wait 2\n"
                        "click SkinsOpenBtn\n"
                        "wait 10\n"
                        "click SkinUnlockBtn_2\n"
                        "wait 30\n"
                        "screenshot " +
                        s.Shot("ad.png") + "\n" + kWholeAd +
                        "click DesktopAdCloseBtn\n"
                        "wait 10\n"
                        "wait 150   # the next video loads\n"
                        "click SkinUnlockBtn_3\n"
                        "wait 60\n"
                        "click DesktopAdSkipBtn   # closed early: no reward\n"
                        "wait 10\n"
                        "screenshot " +
                        s.Shot("skins.png") +
                        "\n"
                        "click SkinsCloseBtn\n"
                        "click MapsOpenBtn\n"
                        "wait 10\n"
                        "screenshot " +
                        s.Shot("maps.png") +
                        "\n"
                        "wait 150   # the next video loads\n"
                        "click MapTryBtn_4\n" +
                        kWholeAd +
                        "click DesktopAdCloseBtn\n"
                        "scene Battle_Dev 1200\n"
                        "wait 60\n"
                        "screenshot " +
                        s.Shot("battle_tried.png") +
                        "\n"
                        "click ReturnBtn 1200\n"
                        "scene StartBattle 1200\n"
                        "wait 30\n"
                        "click StartBattleBtn\n"
                        "scene Battle_Dev 1200\n"
                        "wait 60\n"
                        "screenshot " +
                        s.Shot("battle_after.png") + "\n";
    ASSERT_EQ(s.Play("first", steps), "");
    const nlohmann::json game = s.Record("GameSysStorage");
    EXPECT_EQ(game.value("MasterName", ""), "Ann");  // cleaned; the listed word never stored
    const nlohmann::json skins = s.Record("SkinSysStorage");
    EXPECT_TRUE(Contains(skins["UnlockedSkinIds"], 2)) << skins.dump();
    EXPECT_FALSE(Contains(skins["UnlockedSkinIds"], 3)) << skins.dump();
    EXPECT_EQ(skins.value("CurSkinId", 0), 2);
    const nlohmann::json maps = s.Record("MapSysStorage");
    EXPECT_FALSE(Contains(maps["UnlockedMapIds"], 4)) << maps.dump();
    EXPECT_EQ(maps.value("CurMapId", 0), 1);
    // The tried map was played once: the battle after it is on the chosen map again.
    const auto tried = s.Picture("battle_tried.png");
    const auto after = s.Picture("battle_after.png");
    EXPECT_NE(tried.Rgba, after.Rgba);

    // Second session: the skin is still owned (skin 1 offers "use" only while 2 is worn, and
    // 2 offers it only when owned); then the account goes.
    steps = std::string(kStart) +
            "click SkinsOpenBtn\n"
            "wait 10\n"
            "click SkinUseBtn_1 30\n"
            "wait 3\n"
            "click SkinUseBtn_2 30\n"
            "wait 3\n"
            "screenshot " +
            s.Shot("skins_owned.png") +
            "\n"
            "click SkinsCloseBtn\n"
            "click DelAccountOpenBtn\n"
            "wait 5\n"
            "screenshot " +
            s.Shot("delete.png") +
            "\n"
            "click DelAccountConfirmBtn\n"
            "wait 600   # never reached: the game quits\n";
    ASSERT_EQ(s.Play("second", steps), "");
    for (const char* key : {"GameSysStorage", "SkinSysStorage", "MapSysStorage", "SaveSys",
                            "MusicVolume", "SFXVolume"}) {
        EXPECT_TRUE(s.Record(key).is_null()) << key << " survived the deletion";
    }

    // Third session: a new player, seen on a phone with insets on both sides. Skin 2 is
    // locked again, so the script's last click finds no "use" button and stops there.
    const std::string third =
        s.Play("third",
               std::string(kFirstStart) + "screenshot " + s.Shot("fresh.png") +
                   "\nclick SkinsOpenBtn\nwait 10\nclick SkinUseBtn_2 20\n",
               "--safe-area 120,0,120,0");
    EXPECT_NE(third.find("SkinUseBtn_2"), std::string::npos) << third;
    EXPECT_EQ(s.Record("GameSysStorage").value("MasterName", ""), "Tumblewick");
    // The insets moved the name field in from the left edge.
    const auto before = s.Picture("name_refused.png");
    const auto inset = s.Picture("fresh.png");
    const std::size_t px = (105u * 640u + 20u) * 4u;
    ASSERT_GT(before.Rgba.size(), px + 2);
    ASSERT_GT(inset.Rgba.size(), px + 2);
    EXPECT_NE(std::vector<std::uint8_t>(before.Rgba.begin() + px, before.Rgba.begin() + px + 3),
              std::vector<std::uint8_t>(inset.Rgba.begin() + px, inset.Rgba.begin() + px + 3));
    for (const char* name :
         {"name_refused.png", "ad.png", "skins.png", "maps.png", "battle_tried.png",
          "battle_after.png", "skins_owned.png", "delete.png", "fresh.png"}) {
        const auto image = s.Picture(name);
        EXPECT_EQ(image.Width, 640) << name;
        EXPECT_GT(Colours(image), 1) << name << " is blank or one colour";
    }
}

}  // namespace
