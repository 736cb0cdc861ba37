// The cross-promotion panel against nginx over HTTPS with a test CA: the list hidden with no
// network and no cache, rows and badges by issue, the tip for the next issue, pictures cached
// once and read from disk on the next open, damaged or oversized pictures, hostile lists, and
// the links the rows and the tip open.
#include "game/promo/ECPCanvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/promo/ECPDef.h"
#include "game/promo/ECPEntry.h"
#include "game/promo/UIECPGameItem.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "support/NetPeers.h"
#include "support/ScratchDir.h"
#include "support/TempAssetsRoot.h"
#include "support/WaitFor.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using State = UIECPGameItem::ImageState;

// Runs the promotion panel in a live engine against a local nginx, with a scratch folder as the
// cache for the list and the pictures. A test typically writes a list into the server's folder,
// opens the panel through the fixture, steps frames until the list and rows have settled, then
// checks rows, cache files, request counts and log lines. Settings, the link opener and the panel
// itself are shared by the whole process, so the fixture sets them up before each test and undoes
// them afterwards. Pointers to a panel or its rows hold only until that panel is closed.
void WritePng(const fs::path& path, int width, int height) {
    engine::render::Image image;
    image.Width = width;
    image.Height = height;
    // Four bytes per pixel: 220 x 220 gives 193,600 bytes. Casting the width first makes the whole
    // product size_t, not int.
    image.Rgba.assign(static_cast<size_t>(width) * height * 4, 200);
    // A failed ASSERT leaves only this helper; the caller runs on, with the test already marked as
    // failed.
    ASSERT_TRUE(engine::render::SavePng(path, image));
}

// Replaces whatever the file held, which lets a test swap the served list between two opens. The
// stream is a temporary, so it is closed, and the text written out, before the next statement
// runs.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The installed version is 0.1.0 (10): version 11 of this game is newer.
const std::string kThreeGames = R"json({"GameList":[
    {"Code":"alpha","Seq":1,"Name":"Alpha","TapTapUrl":"https://tap.example.com/alpha"},
    {"Code":"valdrix","Seq":2,"Name":"Valdrix","Version":11},
    {"Code":"gamma","Seq":3,"Name":"Gamma","TapTapUrl":"javascript:alert(1)"}]})json";

// Owns the server, the cache folder and the engine for one test. If nginx did not start, the
// constructor stops early and leaves settings and opener unset, so a test must begin with
// REQUIRE_NGINX.
class ECPCanvasTest : public ::testing::Test {
protected:
    ECPCanvasTest() {
        // A constructor cannot use the fatal googletest macros, so the failure is only noticed
        // here and reported by REQUIRE_NGINX in the test body.
        if (!_nginx.Error().empty()) {
            return;
        }
        _www = _nginx.WwwDir();
        ECPSettings settings;
        settings.RootUrl = _nginx.HttpsBase() + "/www/";
        // The server's certificate comes from a test CA, so the client has to be told which CA
        // file to check it against.
        settings.CaFile = _nginx.CaFile();
        settings.HomePageUrl = "https://maker.example.com/";
        settings.ChannelPageUrls[ChannelType::TapTap] = "https://tap.example.com/maker";
        settings.CacheDir = _dir.Path();
        ECPDef::SetSettings(settings);
        // Records links in the order they are opened and answers true, so no browser starts. The
        // lambda holds `this`, which is why the destructor must clear the opener before the
        // fixture is gone.
        engine::Application::SetUrlOpener([this](const std::string& url) {
            _opened.push_back(url);
            return true;
        });
        // These are the codes in kThreeGames. Icons and banners get different widths so that a
        // later check can tell one from the other.
        for (const char* code : {"alpha", "valdrix", "gamma"}) {
            WritePng(_www / (std::string(code) + "-icon.png"), 220, 220);
            WritePng(_www / (std::string(code) + "-banner.png"), 972, 552);
        }
    }
    // The panel goes first, while the engine, the server and the cache folder still exist: members
    // are destroyed only after this body ends. Only then are the opener and the settings cleared.
    ~ECPCanvasTest() override {
        ECPCanvas::Close();
        _engine.SweepDestroyed();
        engine::Application::SetUrlOpener({});
        ECPDef::Reset();
    }

    // Shows the panel and runs frames until the list and every picture are settled and cached.
    ECPCanvas* OpenAndLoad() {
        ECPCanvas::Show();
        ECPCanvas* panel = ECPCanvas::GetInstance();
        // The panel moves forward only when the engine steps, so every poll runs one frame before
        // it looks.
        const bool settled = testing_support::WaitFor([&] {
            _engine.Step();
            // Must come before the row check: with no rows yet, the loop below would find nothing
            // waiting and report a panel that has not read its list as settled.
            if (!panel->Loaded()) {
                return false;
            }
            for (UIECPGameItem* item : panel->Items()) {
                // Failed counts as settled just like Downloaded and FromCache, so tests with
                // refused pictures do not run into the time limit.
                if (item->IconState() == State::Waiting || item->BannerState() == State::Waiting) {
                    return false;
                }
            }
            return true;
        });
        // EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(settled);
        for (int i = 0; i < 3; ++i) {
            _engine.Step();  // a downloaded picture is cached a frame after it shows
        }
        return panel;
    }
    // Only closes the panel; the OpenAndLoad that follows builds the new one. The sweep finishes
    // the removal at once, so the next open starts from a fresh panel, while settings and cached
    // files stay. It may be called when no panel exists, as the first pass of the no-network test
    // does.
    void Reopen() {
        ECPCanvas::Close();
        _engine.SweepDestroyed();
    }
    // The count runs from the start of the server, across reopens: a picture still at 1 after two
    // opens was not asked for by the second.
    int Requests(const std::string& file) const { return _nginx.Requests("/www/" + file); }
    static bool ListShown(const ECPCanvas& panel) {
        return panel.ListViewContent.Get()->GetGameObject().ActiveSelf();
    }

    // Declared first and so destroyed last, after the server and the scratch folder.
    engine::Engine _engine;
    testpeers::NginxPeer _nginx;
    testsupport::ScratchDir _dir{"ecp_canvas"};
    fs::path _www;
    std::vector<std::string> _opened;
};

// A macro and not a function, because GTEST_FAIL returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define REQUIRE_NGINX()                     \
    do {                                    \
        if (!_nginx.Error().empty()) {      \
            GTEST_FAIL() << _nginx.Error(); \
        }                                   \
    } while (false)

TEST_F(ECPCanvasTest, NoNetworkAndNoCacheHidesTheList) {
    REQUIRE_NGINX();
    // A server that is not there, and a build with no storage address at all.
    for (const std::string& root :
         {"https://127.0.0.1:" + std::to_string(testpeers::FreePort(false)) + "/", std::string()}) {
        Reopen();
        // A copy with only the address changed, so the cache folder remains the empty scratch one.
        // It must be set before the panel opens and starts loading.
        ECPSettings settings = ECPDef::Settings();
        settings.RootUrl = root;
        ECPDef::SetSettings(settings);
        // Made anew in each pass, so the counts below cover one open and not both.
        engine::LogCapture log;
        ECPCanvas* panel = OpenAndLoad();
        EXPECT_TRUE(ECPCanvas::IsShown()) << root;
        EXPECT_FALSE(ListShown(*panel)) << root;
        EXPECT_TRUE(panel->Items().empty()) << root;
        // The two messages differ only by the space before the exclamation mark, so a line with
        // one does not count for the other.
        EXPECT_EQ(log.Count("ECP Get game-list.json Error!"), 1) << root;
        EXPECT_EQ(log.Count("ECP Get game-list.json Error !"), 1) << root;
        EXPECT_FALSE(fs::exists(ECPDef::ListCachePath())) << root;
    }
    // The fixture's nginx was running all along; zero requests show that both passes really used
    // the replaced address.
    EXPECT_EQ(Requests("game-list.json"), 0);
}

TEST_F(ECPCanvasTest, ThreeGamesShowNewestFirstWithTheirBadgesAndTheNextIssue) {
    REQUIRE_NGINX();
    WriteText(_www / "game-list.json", kThreeGames);
    ECPCanvas* panel = OpenAndLoad();
    ASSERT_TRUE(ListShown(*panel));
    const auto items = panel->Items();
    ASSERT_EQ(items.size(), 3u);
    struct Row {
        std::string Code;
        bool New;
        bool Update;
    };
    // The file lists issues 1, 2, 3, so this is the reverse of its order. Version 11 is above the
    // installed 10, hence the update badge.
    const std::vector<Row> rows = {{"gamma", true, false},    // the newest issue
                                   {"valdrix", false, true},  // this game, a newer version
                                   {"alpha", false, false}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const UIECPGameItem& item = *items[i];
        EXPECT_EQ(item.Info().Code, rows[i].Code);
        EXPECT_EQ(item.StateNewGo.Get()->ActiveSelf(), rows[i].New) << rows[i].Code;
        EXPECT_EQ(item.StateUpdateGo.Get()->ActiveSelf(), rows[i].Update) << rows[i].Code;
        EXPECT_EQ(item.IconState(), State::Downloaded) << rows[i].Code;
        EXPECT_EQ(item.BannerState(), State::Downloaded) << rows[i].Code;
        // The widths differ between the two kinds, so swapped pictures would fail here.
        EXPECT_EQ(item.IconTexture()->Width(), 220);
        EXPECT_EQ(item.BannerTexture()->Width(), 972);
        EXPECT_TRUE(fs::exists(ECPDef::IconCachePath(item.Info())));
        EXPECT_TRUE(fs::exists(ECPDef::BannerCachePath(item.Info())));
    }
    EXPECT_EQ(items[0]->SeqText.Get()->Content, Strings::Instance().Format("Promo.Seq", 3));
    EXPECT_EQ(items[0]->NameText.Get()->Content, "Gamma");
    EXPECT_FALSE(panel->ItemTemplate.Get()->ActiveSelf());
    // The highest issue in the list is 3, so the tip names 3 + 1 = 4.
    EXPECT_EQ(panel->NextTipText.Get()->Content, Strings::Instance().Format("Promo.NextTip", 4));
    // The panel lives across scenes: a change of language reaches its texts at once.
    Strings::Instance().SetLanguage(Language::Chinese);
    EXPECT_EQ(panel->NextTipText.Get()->Content, "第4期制作中，敬请期待。点击了解我们!");
    EXPECT_EQ(items[0]->SeqText.Get()->Content, "第3期:");
    Strings::Instance().SetLanguage(Language::English);
    EXPECT_EQ(panel->NextTipText.Get()->Content,
              "Issue 4 is in the making, stay tuned. Tap to learn about us!");
    EXPECT_EQ(items[0]->SeqText.Get()->Content, "Issue 3:");
    // Strings is shared with later tests, so the forced language has to be undone. The language
    // checks above are EXPECTs, so a mismatch there does not skip this.
    Strings::Instance().FollowSystem();
    // The cache holds the downloaded bytes exactly, not a list written out again from the parsed
    // rows.
    EXPECT_EQ(testpeers::ReadFile(ECPDef::ListCachePath()), kThreeGames);
    // No temporary file stays beside the cached ones.
    for (const auto& entry : fs::directory_iterator(_dir.Path())) {
        EXPECT_EQ(entry.path().extension(),
                  entry.path().filename() == "ecp_game_list.json" ? ".json" : ".png")
            << entry.path();
    }

    // Rows open the build channel's link; a javascript: link was dropped for the home page.
    testsupport::TempAssetsRoot assets("ecp_channel");
    // Written after the panel is built and before the first press, so the channel has to be looked
    // up when a link is opened.
    WriteText(assets.Path() / "BuildConfig.json", R"({"_Channel":"Taptap"})");
    // Row 2 is alpha, with a TapTap link of its own; row 0 is gamma, whose link was refused; the
    // tip goes to the maker's page for the channel.
    items[2]->ItemBtn.Get()->Press();
    items[0]->ItemBtn.Get()->Press();
    panel->NextTipBtn.Get()->Press();
    EXPECT_EQ(_opened, (std::vector<std::string>{"https://tap.example.com/alpha",
                                                 "https://maker.example.com/",
                                                 "https://tap.example.com/maker"}));
    // The button hides the panel but keeps the instance, unlike ECPCanvas::Close in Reopen.
    panel->CloseBtn.Get()->Press();
    EXPECT_FALSE(ECPCanvas::IsShown());
    EXPECT_TRUE(ECPCanvas::HasInstance());
}

TEST_F(ECPCanvasTest, TheNewestBadgeFollowsTheHighestIssueNotTheCount) {
    REQUIRE_NGINX();
    WriteText(_www / "game-list.json", R"({"GameList":[{"Code":"alpha","Seq":2},
        {"Code":"gamma","Seq":7},{"Code":"valdrix","Seq":7,"Version":10}]})");
    ECPCanvas* panel = OpenAndLoad();
    const auto items = panel->Items();
    ASSERT_EQ(items.size(), 3u);
    // Gamma and valdrix both have issue 7; the tie keeps the order of the file, and the row checks
    // below rely on it.
    ASSERT_EQ(items[0]->Info().Code, "gamma");
    EXPECT_TRUE(items[0]->StateNewGo.Get()->ActiveSelf());
    // This game shares the newest issue, yet is never marked new; its version is the installed one.
    EXPECT_FALSE(items[1]->StateNewGo.Get()->ActiveSelf());
    // Version 10 equals the installed one, and equal is no update.
    EXPECT_FALSE(items[1]->StateUpdateGo.Get()->ActiveSelf());
    EXPECT_FALSE(items[2]->StateNewGo.Get()->ActiveSelf());
    // 7 + 1 = 8; counting the three entries would give 4.
    EXPECT_EQ(panel->NextTipText.Get()->Content, Strings::Instance().Format("Promo.NextTip", 8));
}

TEST_F(ECPCanvasTest, ASecondOpenDownloadsTheListAgainAndReadsPicturesFromTheCache) {
    REQUIRE_NGINX();
    WriteText(_www / "game-list.json", kThreeGames);
    OpenAndLoad();
    EXPECT_EQ(Requests("game-list.json"), 1);
    EXPECT_EQ(Requests("gamma-icon.png"), 1);
    Reopen();
    ECPCanvas* panel = OpenAndLoad();
    EXPECT_EQ(Requests("game-list.json"), 2);
    for (const char* file : {"alpha-icon.png", "alpha-banner.png", "gamma-icon.png",
                             "gamma-banner.png", "valdrix-icon.png", "valdrix-banner.png"}) {
        EXPECT_EQ(Requests(file), 1) << file;
    }
    for (UIECPGameItem* item : panel->Items()) {
        EXPECT_EQ(item->IconState(), State::FromCache);
        EXPECT_EQ(item->BannerState(), State::FromCache);
    }

    // Offline now: the cached list and pictures still show everything.
    Reopen();
    ECPSettings settings = ECPDef::Settings();
    // Nothing listens on a free port, so the connection fails and only the cache can fill the
    // rows.
    settings.RootUrl = "https://127.0.0.1:" + std::to_string(testpeers::FreePort(false)) + "/";
    ECPDef::SetSettings(settings);
    // The old pointer died with Reopen, so it has to be taken again.
    panel = OpenAndLoad();
    EXPECT_TRUE(ListShown(*panel));
    EXPECT_EQ(panel->Items().size(), 3u);
    EXPECT_EQ(panel->Items()[0]->IconState(), State::FromCache);
}

TEST_F(ECPCanvasTest, DamagedOrOversizedPicturesAreRefusedAndDamagedCachesFetchedAgain) {
    REQUIRE_NGINX();
    WriteText(_www / "game-list.json", kThreeGames);
    // Code and issue are enough here, since the cache file names are built from these two.
    ECPGameItemInfo gamma;
    gamma.Code = "gamma";
    gamma.Seq = 3;
    ECPGameItemInfo alpha;
    alpha.Code = "alpha";
    alpha.Seq = 1;
    // A cached icon cut short and a cached banner that is no PNG at all.
    std::string png = testpeers::ReadFile(_www / "gamma-icon.png");
    // The first half still begins like a real PNG, so checking the signature alone would accept
    // it. The full bytes stay in `png` for the comparison below.
    WriteText(ECPDef::IconCachePath(gamma), png.substr(0, png.size() / 2));
    WriteText(ECPDef::BannerCachePath(gamma), "<html>not a picture</html>");
    // Served pictures larger than a row can show, and one that is not a picture.
    WritePng(_www / "alpha-icon.png", 441, 100);
    WritePng(_www / "alpha-banner.png", 1944, 1105);
    WriteText(_www / "valdrix-icon.png", "GIF89a");
    engine::LogCapture log;
    ECPCanvas* panel = OpenAndLoad();
    const auto items = panel->Items();
    ASSERT_EQ(items.size(), 3u);
    // Downloaded and not FromCache: the unusable file was given up and the picture requested once
    // more.
    EXPECT_EQ(items[0]->IconState(), State::Downloaded);
    EXPECT_EQ(items[0]->BannerState(), State::Downloaded);
    EXPECT_EQ(Requests("gamma-icon.png"), 1);
    EXPECT_EQ(Requests("gamma-banner.png"), 1);
    // The fresh download replaced the damaged file, byte for byte.
    EXPECT_EQ(testpeers::ReadFile(ECPDef::IconCachePath(gamma)), png);
    EXPECT_TRUE(log.Contains("is unusable"));

    // Row 1 is valdrix, where only the icon was replaced on the server; row 2 is alpha, where both
    // pictures are too large.
    for (const auto& [item, icon, banner] : std::vector<std::tuple<UIECPGameItem*, State, State>>{
             {items[1], State::Failed, State::Downloaded},
             {items[2], State::Failed, State::Failed}}) {
        EXPECT_EQ(item->IconState(), icon) << item->Info().Code;
        EXPECT_EQ(item->BannerState(), banner) << item->Info().Code;
        if (icon == State::Failed) {
            EXPECT_FALSE(fs::exists(ECPDef::IconCachePath(item->Info())));
            // A picture that failed leaves its image fully transparent, so no blank block shows in
            // the row.
            EXPECT_EQ(item->IconImage.Get()->Color.a, 0.0f);
        }
    }
    EXPECT_FALSE(fs::exists(ECPDef::BannerCachePath(alpha)));
}

TEST_F(ECPCanvasTest, HostileListsKeepTheGoodCache) {
    REQUIRE_NGINX();
    WriteText(_www / "game-list.json", kThreeGames);
    // Fills the cache with the good list that every pass below must fall back to.
    OpenAndLoad();
    const std::vector<std::pair<const char*, std::string>> lists = {
        {"bad codes", R"({"GameList":[{"Code":"../../evil","Seq":9},{"Code":"a/b","Seq":8}]})"},
        {"oversized",
         R"({"GameList":[{"Code":"big","Seq":9,"Name":")" + std::string(300 * 1024, 'x') + "\"}]}"},
        {"malformed", R"({"GameList":[{"Code":"cut","Seq":9)"},
        {"html", "<html><body>Bad gateway</body></html>"},
        {"empty list", R"({"GameList":[]})"},
    };
    for (const auto& [what, list] : lists) {
        // Without closing first, the panel from the previous pass would still be there with its
        // rows loaded.
        Reopen();
        WriteText(_www / "game-list.json", list);
        ECPCanvas* panel = OpenAndLoad();
        ASSERT_EQ(panel->Items().size(), 3u) << what;
        EXPECT_EQ(panel->Items()[0]->Info().Code, "gamma") << what;
        // An unchanged cache also gives the next pass the same starting point.
        EXPECT_EQ(testpeers::ReadFile(ECPDef::ListCachePath()), kThreeGames) << what;
        EXPECT_FALSE(fs::exists(_dir.Path().parent_path() / "evil-icon9.png")) << what;
    }
}

TEST_F(ECPCanvasTest, TheOpenButtonShowsThePanelAndItSurvivesSceneLoads) {
    REQUIRE_NGINX();
    WriteText(_www / "game-list.json", kThreeGames);
    engine::GameObject* canvas = ui::MakeCanvas("StartCanvas", 10);
    engine::ui::Button* open = MakeECPOpenButton(*canvas);
    EXPECT_EQ(open->GetGameObject().Name(), "ECPOpenBtn");
    // Making the button does not build the panel; the first press does.
    EXPECT_FALSE(ECPCanvas::HasInstance());
    open->Press();
    EXPECT_TRUE(ECPCanvas::IsShown());
    EXPECT_TRUE(ECPCanvas::GetInstance()->GetGameObject().KeptAcrossLoads());
    ECPCanvas::Hide();
    EXPECT_FALSE(ECPCanvas::IsShown());
    // The second press has to bring back a panel that already exists and was hidden.
    open->Press();
    EXPECT_TRUE(ECPCanvas::IsShown());
}

}  // namespace
}  // namespace game
