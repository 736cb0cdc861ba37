// The battle's screens on the null renderer: the clock's final countdown and its ticks, the
// live ranking's leaders, separator and own row, and the end window's rows, title and way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/match/BattleRankingSys.h"
#include "game/battle/match/BattleTimer.h"
#include "game/battle/match/UIBattleEndWnd.h"
#include "game/battle/match/UIBattleRankingView.h"
#include "game/battle/match/UIBattleTime.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {
namespace {

class BattleScreensTest : public ::testing::Test {
protected:
    BattleScreensTest() {
        auto backend = std::make_unique<engine::NullAudioBackend>();
        backend->StartRecording();
        _audio = backend.get();
        _engine.Audio().SetBackend(std::move(backend));
        AudioService::Create();
        _canvas = ui::MakeCanvas("TestCanvas", 0);
    }

    int Ticks() const {
        int n = 0;
        for (const std::string& clip : _audio->PlayedClips()) {
            n += clip.find(sounds::kCountdownTick) != std::string::npos;
        }
        return n;
    }

    engine::Engine _engine;
    engine::NullAudioBackend* _audio = nullptr;
    engine::GameObject* _canvas = nullptr;
};

TEST_F(BattleScreensTest, TheLastTenSecondsCountDownBigWithOneTickEach) {
    BattleTimer timer;
    UIBattleTime* view = UIBattleTime::Build(*_canvas);
    view->Init(timer, {});
    _engine.Step();
    EXPECT_FALSE(view->_go->ActiveSelf());  // hidden until the clock begins
    timer.BeginTime(15.0f);
    EXPECT_TRUE(view->_go->ActiveSelf());
    EXPECT_EQ(view->_text->Content, "15");
    EXPECT_EQ(view->_specialText->Content, "");

    struct Step {
        int Time;
        std::string Normal;
        std::string Big;
        int Ticks;
    };
    const std::vector<Step> steps = {
        {11, "11", "", 0}, {10, "", "10", 1},
        {10, "", "10", 1},  // a repeat does not tick
        {9, "", "9", 2},   {1, "", "1", 3},
        {0, "", "", 4},  // zero formats as nothing, yet ticks once more
    };
    for (const Step& s : steps) {
        view->RefreshTime(s.Time);
        EXPECT_EQ(view->_text->Content, s.Normal) << s.Time;
        EXPECT_EQ(view->_specialText->Content, s.Big) << s.Time;
        EXPECT_EQ(Ticks(), s.Ticks) << s.Time;
    }
    EXPECT_TRUE(view->_specialGo->ActiveSelf());
    timer.EndTime();
    EXPECT_FALSE(view->_go->ActiveSelf());
    engine::Destroy(&view->GetGameObject());  // before the clock it listens to goes
    _engine.Step();
}

struct Digger {
    int PId;
    int Exp;
    engine::Event<int, int, int> ExpChangedEvent;
};

class RankingViewTest : public BattleScreensTest {
protected:
    // The view goes before the ranking it listens to, as the battle scene's order has it.
    ~RankingViewTest() override {
        if (_view != nullptr) {
            engine::Destroy(&_view->GetGameObject());
            _engine.SweepDestroyed();
        }
    }
    // Ten diggers; the master (id 100) has `masterExp`, the robots 10, 20, ... 90.
    void Start(int count, int masterExp) {
        _diggers.clear();
        std::vector<RankEntrant> entrants;
        entrants.push_back({100, "me", masterExp, false, nullptr, {}});
        for (int i = 1; i < count; ++i) {
            entrants.push_back({i, "bot" + std::to_string(i), i * 10, true, nullptr, {}});
        }
        _view = UIBattleRankingView::Build(*_canvas);
        _view->Init(_sys);
        _sys.BeginRank(entrants);
        // The list starts in spawn order; the first experience change sorts it.
        _sys.OnPlayerExpChanged(1, 10, 0);
    }
    // The visible rows of the panel in order: "place name" or "-" for the separator.
    std::vector<std::string> Visible() const {
        std::vector<std::string> out;
        for (engine::Transform* child : _view->_rowsParent->GetTransform().Children()) {
            engine::GameObject& go = child->GetGameObject();
            if (!go.ActiveSelf()) {
                continue;
            }
            if (&go == _view->_separatorGo.Get()) {
                out.push_back("-");
            } else if (auto* row = go.GetComponent<UIBattleRankingInfoView>()) {
                out.push_back(row->_rankingText->Content + " " + row->_nameText->Content);
            }
        }
        return out;
    }
    UIBattleRankingInfoView* MasterRow() const {
        for (const auto& info : _sys.PlayerRankingInfos()) {
            if (info->IsMaster) {
                return _view->ViewOf(info.get());
            }
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<Digger>> _diggers;
    BattleRankingSys _sys;
    UIBattleRankingView* _view = nullptr;
};

TEST_F(RankingViewTest, TheMasterSixthShowsBelowTheSeparatorInYellowAndMarked) {
    Start(10, 45);  // robots 90..10: the master ranks 6th
    EXPECT_EQ(Visible(), (std::vector<std::string>{"1 bot9", "2 bot8", "3 bot7", "-", "6 me"}));
    UIBattleRankingInfoView* own = MasterRow();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->_nameText->Color, theme::kMasterYellow);
    // Marked by more than colour: the own-row background (with its bar and arrow) is on.
    auto* bg = own->GetGameObject().GetComponent<UIBattleRankingInfoViewBgCtr>();
    EXPECT_TRUE(bg->_bg1->ActiveSelf());
    EXPECT_FALSE(bg->_bg2->ActiveSelf());
}

TEST_F(RankingViewTest, LeadersShowInOrderAndTheSeparatorEndsThem) {
    Start(10, 85);  // the master ranks 2nd
    EXPECT_EQ(Visible(), (std::vector<std::string>{"1 bot9", "2 me", "3 bot8", "-"}));
    _sys.EndRank();
    EXPECT_EQ(_view->ViewCount(), 0u);
    EXPECT_FALSE(_view->_separatorGo->ActiveSelf());
}

TEST_F(RankingViewTest, ThreeDiggersAllShowAndTheSeparatorStaysFirst) {
    Start(3, 0);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"-", "1 bot2", "2 bot1", "3 me"}));
    EXPECT_EQ(MasterRow()->_nameText->Color, theme::kMasterYellow);
}

TEST_F(BattleScreensTest, TheEndWindowShowsRowsAndTitleAndLeadsBack) {
    Strings::Instance().SetLanguage(Language::English);
    UIBattleEndWnd* wnd = UIBattleEndWnd::Build(*_canvas);
    wnd->DefaultTitleContent = "End.Title.Default";
    int left = 0;
    wnd->Leave = [&] { ++left; };
    _engine.Step();
    EXPECT_FALSE(wnd->_wndGo->ActiveSelf());
    wnd->OnBattleEnd(nullptr, {});
    EXPECT_TRUE(wnd->_wndGo->ActiveSelf());
    EXPECT_EQ(wnd->_titleText->Content, Tr("End.Title.Default"));
    wnd->_returnBtn->Press();
    EXPECT_EQ(left, 1);
    const auto clips = _audio->PlayedClips();
    ASSERT_EQ(clips.size(), 2u);  // the window's sound, then one click
    EXPECT_NE(clips.front().find(sounds::kBattleEnd), std::string::npos);
    EXPECT_NE(clips.back().find(sounds::kButtonClick), std::string::npos);
}

TEST(RankingTitle, AnEntryWithoutTitlesCountsAsNone) {
    // Drawing from an empty list would be out of range: the place shows the default instead.
    const RankingTitle empty("default", {{1, {}}});
    EXPECT_EQ(empty.ShowTitle(1), "default");
    engine::Engine engine;
    const RankingTitle merged("default", {{1, {}}, {1, {"a"}}, {1, {"b"}}});
    for (int i = 0; i < 20; ++i) {
        const std::string t = merged.ShowTitle(1);
        EXPECT_TRUE(t == "a" || t == "b") << t;
    }
}

}  // namespace
}  // namespace game
