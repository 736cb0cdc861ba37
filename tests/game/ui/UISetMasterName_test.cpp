// The name screen: what an ended edit stores or refuses (cleaning, width cap, sensitive words on
// the cleaned and capped text), what the field and its placeholder show, and the tip.
#include "game/ui/UISetMasterName.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/progress/GameSys.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

class NameScreenTest : public ::testing::Test {
protected:
    NameScreenTest() {
        // The tip is quoted exactly in the player's Chinese.
        Strings::Instance().SetLanguage(Language::Chinese);
        GameSys::Init({.Saves = &_store.Save(), .Ads = &_ads});
        _canvas = ui::MakeCanvas("TestCanvas", 0);
        _screen = UISetMasterName::Build(*_canvas);
        _engine.Step();  // Start: placeholder and subscription
    }
    ~NameScreenTest() override {
        GameSys::Destroy();
        Strings::Instance().FollowSystem();
    }

    // Types `text` and ends the editing, as the player does.
    void Enter(const std::string& text) {
        engine::ui::InputField* field = _screen->_inputField.Get();
        field->BeginEdit();
        field->SetValue(text);
        field->EndEdit();
    }
    std::string Placeholder() const {
        return _screen->_inputField.Get()->Placeholder.Get()->Content;
    }
    bool TipShown() const { return _screen->_tipsGo.Get()->ActiveSelf(); }

    engine::Engine _engine;
    progresstest::TestStore _store;
    InstantRewardAds _ads;
    engine::GameObject* _canvas = nullptr;
    UISetMasterName* _screen = nullptr;
};

TEST_F(NameScreenTest, AnEndedEditStoresTheCleanedCappedNameOrRefusesIt) {
    const std::string start = GameSys::Instance()->MasterName();
    EXPECT_EQ(Placeholder(), start);
    EXPECT_FALSE(TipShown());
    struct Case {
        const char* Input;
        const char* Stored;  // the name afterwards ("" = unchanged)
        const char* Field;   // what the field shows afterwards
        bool Tip;
    };
    const Case cases[] = {
        {"Ann", "Ann", "Ann", false},
        {"abcdefghijkl", "abcdefghij", "abcdefghij", false},
        {"\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0\xE4\xBC\x9F",  // six CJK
         "\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0", "", false},
        {"Bo\xE2\x9C\x82"
         "b",
         "Bob", "Bob", false},                                // scissors removed
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x83", "", "", false},  // only emoji: nothing left
        {"   ", "", "", false},                               // only spaces
        {"\xF0\x9F\x98\x80"
         "fuck",
         "", "", true},  // emoji and a listed word
        {"fu\xF0\x9F\x98\x80"
         "ck",
         "", "", true},  // the word hid behind an emoji
        // The listed word lies beyond the cap: the stored, checked name is only the first ten.
        {"abcdefghijfuck", "abcdefghij", "abcdefghij", false},
    };
    std::string expected = start;
    for (const Case& c : cases) {
        Enter(c.Input);
        if (*c.Stored != '\0') {
            expected = c.Stored;
        }
        EXPECT_EQ(GameSys::Instance()->MasterName(), expected) << c.Input;
        EXPECT_EQ(Placeholder(), expected) << c.Input;
        if (*c.Field != '\0' || *c.Stored == '\0') {
            EXPECT_EQ(_screen->_inputField.Get()->Value(), c.Field) << c.Input;
        }
        EXPECT_EQ(TipShown(), c.Tip) << c.Input;
        if (c.Tip) {
            EXPECT_EQ(_screen->_tipsText.Get()->Content, "我不要叫这个名字！");
        }
        _screen->_tipsGo.Get()->SetActive(false);
    }
}

TEST_F(NameScreenTest, TheTipStartsOverWhenShownAgainAndGoesAfterAWhile) {
    _screen->ShowTips("a");
    auto* appear = _screen->_tipsGo.Get()->GetComponent<UIAppear>();
    _engine.RunSeconds(1.0);
    EXPECT_FALSE(appear->Playing());
    _screen->ShowTips("b");
    EXPECT_TRUE(appear->Playing());  // re-shown: the pop plays again
    EXPECT_EQ(_screen->_tipsText.Get()->Content, "b");
    _engine.RunSeconds(UISetMasterName::kTipSeconds - 0.5);
    EXPECT_TRUE(TipShown());  // the time counts from the second showing
    _engine.RunSeconds(1.0);
    EXPECT_FALSE(TipShown());
}

TEST(NameScreenFilters, WidthCapWalksWholeCharacters) {
    // Two letters and five CJK characters keep the letters and four of them (1 + 1 + 4 * 2).
    EXPECT_EQ(UISetMasterName::RestrictInputContentLength(
                  "ab\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94", 10),
              "ab\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B");
    // An emoji counts 4 and is never cut in half.
    EXPECT_EQ(UISetMasterName::RestrictInputContentLength("abcdefg\xF0\x9F\x98\x80", 10),
              "abcdefg");
    EXPECT_EQ(UISetMasterName::FilterEmoji("x\xE2\x9C\x93y\xEE\x80\x80z"),
              "xyz");  // U+2713, U+E000
}

}  // namespace
}  // namespace game
