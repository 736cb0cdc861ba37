// The privacy dialog: shown once per installation, the decline tip and its single hide, the
// agreement stored and the boot continued exactly once.
#include "game/platform/PrivacyPolicyPanel.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/ui/DialogFactory.h"

namespace game {
namespace {

class PrivacyPolicyPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PrefStore::Default().DeleteKey(PrivacyPolicyPanel::PolicyFlagKey);
    }
    void TearDown() override {
        engine::PrefStore::Default().DeleteKey(PrivacyPolicyPanel::PolicyFlagKey);
    }

    static void Press(PrivacyPolicyPanel& panel, const char* path) {
        ui::FindPath(panel.GetGameObject(), path)
            ->GetComponent<engine::ui::Button>()
            ->OnClick.Raise();
    }

    engine::Engine _engine;
};

TEST_F(PrivacyPolicyPanelTest, FirstLaunchWaitsForAgreementThenLaterLaunchesPassAtOnce) {
    PrivacyPolicyPanel* panel = PrivacyPolicyPanel::GetInstance();
    EXPECT_EQ(PrivacyPolicyPanel::GetInstance(), panel);
    EXPECT_FALSE(panel->IsShown());
    int continued = 0;
    panel->ShowPrivacyPolicyPanel([&] { ++continued; });
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(continued, 0);

    Press(*panel, "PrivacyPolicy/Btn_disagree");
    EXPECT_TRUE(panel->IsTipShown());
    EXPECT_TRUE(panel->IsShown());  // declining never lets the game go on
    EXPECT_EQ(continued, 0);

    Press(*panel, "PrivacyPolicy/Btn_agree");
    Press(*panel, "PrivacyPolicy/Btn_agree");  // a double press continues once
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(panel->IShowTip, 1);
    EXPECT_EQ(engine::PrefStore::Default().GetInt(PrivacyPolicyPanel::PolicyFlagKey), 1);

    // The next launch: the callback at once, nothing shown.
    _engine.Destroy(&panel->GetGameObject());
    _engine.SweepDestroyed();
    PrivacyPolicyPanel* next = PrivacyPolicyPanel::GetInstance();
    next->ShowPrivacyPolicyPanel([&] { ++continued; });
    EXPECT_EQ(continued, 2);
    EXPECT_FALSE(next->IsShown());
}

TEST_F(PrivacyPolicyPanelTest, DecliningTwiceWithinTheTipTimeSchedulesOneHide) {
    PrivacyPolicyPanel* panel = PrivacyPolicyPanel::GetInstance();
    panel->ShowPrivacyPolicyPanel([] {});
    Press(*panel, "PrivacyPolicy/Btn_disagree");
    _engine.RunSeconds(0.8);
    Press(*panel, "PrivacyPolicy/Btn_disagree");  // still showing: nothing new scheduled
    _engine.RunSeconds(0.5);                      // 1.3 s after the first press
    EXPECT_FALSE(panel->IsTipShown());
    Press(*panel, "PrivacyPolicy/Btn_disagree");
    _engine.RunSeconds(1.0);  // a hide left over from the second press would fire here
    EXPECT_TRUE(panel->IsTipShown());
    _engine.RunSeconds(0.3);
    EXPECT_FALSE(panel->IsTipShown());
}

}  // namespace
}  // namespace game
