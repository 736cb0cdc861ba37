// Store login with the desktop stand-in: remembered adults and minors, cancelled and broken
// sign-ins, the kit's answers and exceptions, and the boot continued once.
#include "game/platform/TapTapSdk.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/ui/DialogFactory.h"
#include "support/ScratchDir.h"

namespace game {
namespace {

class TapTapSdkTest : public ::testing::Test {
protected:
    // The kit is installed before any launch, and the test keeps its own pointer to it, so it can
    // change the plan between presses and read the counters afterwards. Each test gets a new kit,
    // but within a test the counters add up across launches.
    void SetUp() override {
        ClearKeys();
        TapTapSdk::SetKit(_kit);
    }
    void TearDown() override {
        // The engine goes first, so its objects are gone before the kit is taken away and the keys
        // are cleared.
        _engine.reset();
        TapTapSdk::SetKit(nullptr);
        ClearKeys();
    }
    static void ClearKeys() {
        for (const char* key :
             {TapTapSdk::LoginCashKey, TapTapSdk::ChildLoginedKey, TapTapSdk::OpenIdKey}) {
            engine::PrefStore::Default().DeleteKey(key);
        }
    }
    static int Stored(const char* key) { return engine::PrefStore::Default().GetInt(key, 0); }

    // Imitates restarting the game. The SDK object and its panel are thrown away, while the
    // preferences and the kit stay, so a second call sees just what an earlier launch remembered.
    void Launch() {
        if (TapTapSdk* old = TapTapSdk::Existing()) {
            // Destroying only marks the object; it is freed by the sweep below. That is why old
            // can still be asked for its panel, a separate object that needs destroying too.
            engine::Destroy(&old->GetGameObject());
            if (engine::GameObject* panel = old->Panel()) {
                engine::Destroy(panel);
            }
            _engine->SweepDestroyed();
        }
        // The callback stands for the boot going on, so _passed counts how often the player was
        // let through.
        TapTapSdk::Instance().RealNameAuth([this] { ++_passed; });
        Frames();
    }
    // Launch and PressLogin both step these frames before returning, so tests look at the outcome
    // after the login flow has had time to move on.
    void Frames(int n = 4) {
        for (int i = 0; i < n; ++i) {
            _engine->Step();
        }
    }
    void PressLogin() {
        engine::GameObject* panel = TapTapSdk::Instance().Panel();
        // A failed assertion here leaves only this helper, not the calling test, but it does
        // prevent a null panel from being dereferenced.
        ASSERT_NE(panel, nullptr);
        ui::FindPath(*panel, "Btn_TapLogin")->GetComponent<engine::ui::Button>()->OnClick.Raise();
        Frames();
    }

    std::shared_ptr<DesktopStoreLogin> _kit = std::make_shared<DesktopStoreLogin>();
    int _passed = 0;
    std::unique_ptr<engine::Engine> _engine = std::make_unique<engine::Engine>();
};

TEST_F(TapTapSdkTest, AnAdultSignsInOnceAndLaterLaunchesPassStraightThrough) {
    Launch();
    ASSERT_NE(TapTapSdk::Instance().Panel(), nullptr);
    EXPECT_TRUE(TapTapSdk::Instance().IsLoginButtonShown());
    // With nothing remembered, launching only shows the button; the sign-in waits for the press.
    EXPECT_EQ(_kit->Logins, 0);
    PressLogin();
    EXPECT_EQ(_passed, 1);
    EXPECT_EQ(_kit->Logins, 1);
    EXPECT_EQ(_kit->LastStartupOpenid, "desktop-player");
    EXPECT_TRUE(_kit->EnteredGame);
    EXPECT_TRUE(_kit->LastKitConfig.UseTimeLimit);
    EXPECT_FALSE(_kit->LastKitConfig.ShowSwitchAccount);
    EXPECT_EQ(Stored(TapTapSdk::LoginCashKey), 1);
    // The panel is checked only after a few more frames, as it need not vanish at the moment the
    // player passes.
    Frames();
    EXPECT_EQ(TapTapSdk::Instance().Panel(), nullptr);

    Launch();  // a later launch: no panel, no sign-in
    EXPECT_EQ(_passed, 2);
    EXPECT_EQ(TapTapSdk::Instance().Panel(), nullptr);
    // The count stays at 1 because the remembered adult flag lets the second launch through
    // without a sign-in.
    EXPECT_EQ(_kit->Logins, 1);
}

TEST_F(TapTapSdkTest, FailedSignInsShowTheButtonAgain) {
    // Code 80002 is reported as a cancelled login, while another store code such as 80010 goes
    // into a general line with its number. A failure of a different kind is logged by its message.
    const struct {
        DesktopStoreLogin::SignIn Outcome;
        int Code;
        const char* Line;
    } cases[] = {
        {DesktopStoreLogin::SignIn::StoreFailure, 80002, "登录取消"},
        {DesktopStoreLogin::SignIn::StoreFailure, 80010, "encounter exception:80010"},
        {DesktopStoreLogin::SignIn::OtherFailure, 0, "the connection broke"},
    };
    // One launch serves all three rows, so the button must return after each failure for the next
    // press to work.
    Launch();
    for (const auto& c : cases) {
        _kit->Plan.SignInOutcome = c.Outcome;
        _kit->Plan.StoreErrorCode = c.Code;
        // A new capture for each row keeps a line logged by an earlier failure from satisfying
        // this one.
        engine::LogCapture captured;
        PressLogin();
        EXPECT_TRUE(captured.Contains(c.Line)) << c.Line;
        EXPECT_TRUE(TapTapSdk::Instance().IsLoginButtonShown()) << c.Line;
        EXPECT_EQ(_passed, 0);
        // No user came out of these failures, so the kit must not have been started.
        EXPECT_EQ(_kit->Startups, 0);
    }
}

TEST_F(TapTapSdkTest, AFailedSignInWithAHeldUserStartsTheKitWithThatUsersId) {
    Launch();
    _kit->Plan.SignInOutcome = DesktopStoreLogin::SignIn::StoreFailure;
    _kit->Plan.StoreErrorCode = 80010;
    // The same code 80010 that led back to the button above now lets the flow go on, because the
    // store still holds a user after the failure.
    _kit->Plan.HeldAfterFailure = StoreUser{"held-user", "", ""};
    PressLogin();
    EXPECT_EQ(_kit->Startups, 1);
    EXPECT_EQ(_kit->LastStartupOpenid, "held-user");
    EXPECT_EQ(_passed, 1);

    // One without an id: no kit, the button again.
    ClearKeys();
    // Without the cleared keys, the adult remembered from the first half would pass straight
    // through and leave no panel to press.
    Launch();
    _kit->Plan.HeldAfterFailure = StoreUser{"", "", ""};
    PressLogin();
    // Still 1 from the first half, so the empty id did not reach the kit.
    EXPECT_EQ(_kit->Startups, 1);
    EXPECT_TRUE(TapTapSdk::Instance().IsLoginButtonShown());
}

TEST_F(TapTapSdkTest, AMinorIsRememberedAndLaterLaunchesGoToTheKitWithTheStoredId) {
    Launch();
    // The plan can be set after the launch because the kit is not started until the press below.
    _kit->Plan.KitCode = TapTapSdk::kKitChild;
    engine::LogCapture captured;
    PressLogin();
    EXPECT_EQ(_passed, 0);
    EXPECT_EQ(Stored(TapTapSdk::ChildLoginedKey), 1);
    EXPECT_TRUE(captured.Contains("taptap验证为小孩"));
    EXPECT_TRUE(captured.Contains("Code:1030"));
    EXPECT_FALSE(TapTapSdk::Instance().IsLoginButtonShown());

    // Next launch: straight to the kit with the stored id, no sign-in.
    _kit->Plan.KitCode = 1050;  // still not admitted
    Launch();
    // The sign-in count has not moved while the startups went from 1 to 2: the minor's flag and
    // stored id took this launch directly to the kit.
    EXPECT_EQ(_kit->Logins, 1);
    EXPECT_EQ(_kit->Startups, 2);
    EXPECT_EQ(_kit->LastStartupOpenid, "desktop-player");
    // Not a dead end: the login panel offers a new sign-in.
    ASSERT_NE(TapTapSdk::Instance().Panel(), nullptr);
    EXPECT_TRUE(TapTapSdk::Instance().IsLoginButtonShown());

    // A new sign-in with an adult answer clears the minor's flag and id.
    _kit->Plan.KitCode = TapTapSdk::kKitPassed;
    _kit->Plan.User = StoreUser{"grown-up", "", ""};
    PressLogin();
    EXPECT_EQ(_kit->Logins, 2);
    EXPECT_EQ(_passed, 1);
    EXPECT_EQ(Stored(TapTapSdk::ChildLoginedKey), 0);
    EXPECT_EQ(Stored(TapTapSdk::LoginCashKey), 1);
    // The id is kept only for a remembered minor, so it goes together with the flag once an adult
    // answer arrives.
    EXPECT_TRUE(engine::PrefStore::Default().GetString(TapTapSdk::OpenIdKey).empty());
}

TEST_F(TapTapSdkTest, KitAnswersDecideThePassage) {
    // Passing and being remembered are separate. Code 500 lets the player in at either age limit,
    // but only 18 sets the login flag; with 8 it stays 0, so the next launch begins at the login
    // panel again. An exception also passes without being remembered.
    const struct {
        DesktopStoreLogin::Kit Outcome;
        int Code;
        int AgeLimit;
        bool Passes;
        int LoginCash;
    } cases[] = {
        {DesktopStoreLogin::Kit::Code, 500, 18, true, 1},
        {DesktopStoreLogin::Kit::Code, 500, 8, true, 0},
        {DesktopStoreLogin::Kit::Code, 9002, 18, false, 0},
        {DesktopStoreLogin::Kit::Exception, 0, 18, true, 0},  // a failing kit does not block
    };
    for (const auto& c : cases) {
        // Each row must look like a first launch. The flag stored by the first row would otherwise
        // let the second one pass without showing a panel, and the passage count would carry over.
        ClearKeys();
        _passed = 0;
        _kit->Plan.KitOutcome = c.Outcome;
        _kit->Plan.KitCode = c.Code;
        _kit->Plan.AgeLimit = c.AgeLimit;
        engine::LogCapture captured;
        Launch();
        PressLogin();
        EXPECT_EQ(_passed, c.Passes ? 1 : 0) << c.Code;
        EXPECT_EQ(Stored(TapTapSdk::LoginCashKey), c.LoginCash) << c.Code;
        if (c.Outcome == DesktopStoreLogin::Kit::Exception) {
            EXPECT_TRUE(captured.Contains("taptap异常:kit failed"));
        } else if (!c.Passes) {
            // A refusal with this code logs it and brings the button back, unlike the minor's
            // answer after a sign-in, which leaves the button hidden.
            EXPECT_TRUE(captured.Contains("Code:9002"));
            EXPECT_TRUE(TapTapSdk::Instance().IsLoginButtonShown());
        }
    }
}

}  // namespace
}  // namespace game
