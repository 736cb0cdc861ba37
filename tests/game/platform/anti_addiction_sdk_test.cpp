// The real-name and play-time check against a scripted service of ours behind nginx's TLS with
// a test CA: first runs, cached identities, adults remembered, the busy back-off, errors and
// time-outs, one request at a time, the identity sealed at rest, and the minor's window on a
// fixed clock with the deadline on the trusted clock.
#include "game/platform/AntiAddictionSDK.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/core/GUtil.h"
#include "game/core/SaveSys.h"
#include "game/nettime/NTPMgr.h"
#include "game/platform/AntiAddictionUIMgr.h"
#include "game/platform/IdentityVault.h"
#include "game/platform/ServiceSettings.h"
#include "game/ui/DialogFactory.h"
#include "support/NetPeers.h"
#include "support/ScratchDir.h"
#include "support/TempAssetsRoot.h"
#include "support/WaitFor.h"

namespace game {
namespace {

using Json = nlohmann::json;
using State = AntiAddictionSDK::StateCode;

// Drives the real-name and play-time check from the first request to the panel, the stored
// identity and the minor's notice. StartCheck begins with the cached identity, Confirm enters one
// through the panel, and both lead to HTTPS requests that nginx passes on to Answer. Answers take
// effect while the engine steps, so a test has to run frames, mostly through Settle, before it
// looks at the outcome. Answer reads the script under a mutex, which is why tests change it
// through SetScript. The outcome is read from the count of passes, the requests received, the UI
// and the preferences.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
constexpr const char* kCard = "110101200001011234";
// Saturday 2026-12-26 20:15:30 at UTC+8.
constexpr int64_t kSaturday201530 = 1798287330;

// What the scripted service answers; the test changes it between steps.
struct Script {
    // Unchanged, the script accepts a non-empty entry at once and reports an adult of 20. The
    // delay applies to authentication/check alone.
    std::string AuthBody = R"({"code":0,"msg":"ok"})";
    int Age = 20;
    int64_t TimeMs = kSaturday201530 * 1000;
    int AuthDelayMs = 0;
};

class AntiAddictionTest : public ::testing::Test {
protected:
    // Preferences, settings, the time service and the trusted clock are process-wide, so each is
    // set here whatever an earlier test left. The peers are members and already run by now, which
    // is why their ports and the CA file can go into the settings.
    void SetUp() override {
        ASSERT_TRUE(_nginx.Error().empty()) << _nginx.Error();
        ASSERT_TRUE(_assets.Made());
        std::ofstream(_assets.Path() / "BuildConfig.json")
            << R"({"_Channel":"Desktop","IsAntiAdd":true})";
        GUtil::ChannelIsTapTap();  // drops a cached record of the shipped settings
        std::ofstream(_dir.Path() / "credentials.json")
            << R"({"game_id":"abcdef","game_secret":")" << kSecret << R"("})";
        ServiceSettings settings;
        settings.RealName.BaseUrl = _nginx.HttpsBase() + "/svc/";
        settings.RealName.TimeoutMs = 3000;
        settings.CaFile = _nginx.CaFile();
        settings.CredentialsFile = (_dir.Path() / "credentials.json").string();
        ServiceSettings::SetCurrent(settings);
        // The old instance goes first so that the new one starts with these settings. Its peer
        // answers with no bytes, so no network time comes from there, and the 50 ms time-out keeps
        // the wait short.
        NTPMgr::DestroyInstance();
        NetTimeSettings time;
        time.NtpHost = "127.0.0.1";
        time.NtpPort = _silentNtp.Port();
        time.NtpReceiveTimeoutMs = 50;
        NTPMgr::Instance().SetSettings(time);
        // The callback captures the fixture, so TearDown has to clear it before the fixture is
        // gone.
        AntiAddictionSDK::SetTrustedClock([this] { return _trustedSec.load(); });
        // A remembered adult would skip the check, and a stored identity would replace the empty
        // first attempt that several tests count on.
        for (const char* key :
             {AntiAddictionSDK::AdultKey, IdentityVault::NameKey, IdentityVault::CardKey}) {
            engine::PrefStore::Default().DeleteKey(key);
        }
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
        engine::Application::SetUrlOpener({});
    }
    void TearDown() override {
        // The engine goes first, while the settings, the clock and the peers its objects may use
        // are still there.
        _engine.reset();
        AntiAddictionSDK::SetTrustedClock({});
        NTPMgr::DestroyInstance();
        ServiceSettings::ResetCurrent();
        _assets.Restore();
        // Asked again once the assets root is restored, so that this fixture's BuildConfig.json
        // does not stay cached for the next test.
        GUtil::ChannelIsTapTap();
        SaveSys::ResetInstance();
        ::unsetenv("TZ");
        ::tzset();
        // Takes a quit request that is still pending, so that the next test does not find it.
        engine::Application::TakeQuitRequest();
    }

    // Plays the service by the end of the request path. The whole answer is built under the lock,
    // so a reply does not mix two states of the script.
    testpeers::HttpReply Answer(const testpeers::HttpExchange& request) {
        std::lock_guard lock(_scriptMutex);
        testpeers::HttpReply reply;
        const Json body = Json::parse(request.Body, nullptr, false);
        if (request.Path.ends_with("authentication/check")) {
            // The empty cached identity of a first run is not a valid entry.
            const bool empty = body.value("idcard", std::string()).empty();
            reply.Body = empty ? R"({"code":1001,"msg":"bad"})" : _script.AuthBody;
            reply.DelayMs = _script.AuthDelayMs;
        } else if (request.Path.ends_with("authentication/query")) {
            reply.Body =
                Json{{"obj", {{"authed", true}, {"age", _script.Age}, {"forced", false}}}}.dump();
        } else if (request.Path.ends_with("holiday/query")) {
            reply.Body = R"({"obj":{"is_legal":false}})";
        } else if (request.Path.ends_with("time/now")) {
            // The service sends its time as milliseconds in a JSON string, such as
            // "1798287330000", not as a number.
            reply.Body = Json{{"time", std::to_string(_script.TimeMs)}}.dump();
        } else {
            reply.Status = 404;
        }
        return reply;
    }
    void SetScript(const std::function<void(Script&)>& change) {
        std::lock_guard lock(_scriptMutex);
        change(_script);
    }
    // Counts refused attempts as well, so a first run with one confirmed entry gives two
    // authentication checks.
    int Requests(const std::string& suffix) const {
        int count = 0;
        for (const auto& r : _service.Received()) {
            count += r.Path.ends_with(suffix) ? 1 : 0;
        }
        return count;
    }

    // Frames until `done` holds (answers come back through the main-thread queue).
    bool RunUntil(const std::function<bool()>& done) {
        // Each poll runs a frame before it asks. Without the step the queued answers would not be
        // handled and the wait would run into its time limit.
        return testing_support::WaitFor([&] {
            _engine->Step();
            return done();
        });
    }
    // Frames until no request of the check is on its way any more.
    void Settle() {
        // A check that no longer exists counts as settled too.
        ASSERT_TRUE(RunUntil([] {
            return AntiAddictionSDK::Existing() == nullptr ||
                   !AntiAddictionSDK::Existing()->IsRequesting();
        }));
        _engine->Step();
    }

    void StartCheck() {
        // The callback counts instead of setting a flag, so a boot released twice would show as 2.
        AntiAddictionSDK::Instance().RealNameAuth("AA-BB-CC-DD-EE-FF-00-11", [this] { ++_passed; });
        Settle();
    }
    // Fills in the panel and raises its button as a player would, so the panel has to exist. It
    // does not wait for the answer: callers run Settle, or confirm again to have two entries at
    // once.
    void Confirm(const std::string& name, const std::string& card) {
        AntiAddictionUIMgr& ui = AntiAddictionUIMgr::GetInstance();
        engine::GameObject& root = ui.GetGameObject();
        ui::FindPath(root, "RealNameCheckPanel/input/InputName")
            ->GetComponent<engine::ui::InputField>()
            ->SetValue(name);
        ui::FindPath(root, "RealNameCheckPanel/input/InputCard")
            ->GetComponent<engine::ui::InputField>()
            ->SetValue(card);
        ui::FindPath(root, "RealNameCheckPanel/Btn_define")
            ->GetComponent<engine::ui::Button>()
            ->OnClick.Raise();
    }
    static AntiAddictionUIMgr* Ui() { return AntiAddictionUIMgr::Existing(); }

    // The order of the members matters. The mutex and the script come before the service whose
    // handler uses them, and the service comes before nginx, which needs its port. Destruction
    // runs the other way round.
    std::mutex _scriptMutex;
    Script _script;
    testpeers::ScriptedHttpService _service{
        [this](const testpeers::HttpExchange& r) { return Answer(r); }};
    testpeers::NginxPeer _nginx{testpeers::NginxOptions{_service.Port()}};
    testpeers::ScriptedSntpPeer _silentNtp{
        [](const std::vector<uint8_t>&) { return std::vector<uint8_t>{}; }};
    testsupport::TempAssetsRoot _assets{"anti_addiction"};
    testsupport::ScratchDir _dir{"anti_addiction"};
    // Atomic because the clock callback may be called from another thread than the test's.
    std::atomic<int64_t> _trustedSec{kSaturday201530};
    int _passed = 0;
    std::unique_ptr<engine::Engine> _engine = std::make_unique<engine::Engine>();
};

TEST_F(AntiAddictionTest, NoCheckWhenTheBuildTurnsItOffOrAnAdultIsRemembered) {
    for (const char* config : {R"({"IsAntiAdd":false})", R"({"IsAntiAdd":true})"}) {
        std::ofstream(_assets.Path() / "BuildConfig.json", std::ios::trunc) << config;
        GUtil::ChannelIsTapTap();
        // The flag is 0 when the build turns the check off and 1 when it is on, so each round has
        // just one reason to skip the check.
        engine::PrefStore::Default().SetInt(AntiAddictionSDK::AdultKey,
                                            std::string(config).find("true") != std::string::npos);
        _passed = 0;
        AntiAddictionSDK::Instance().RealNameAuth("uid", [this] { ++_passed; });
        // No frame has run, so the callback must have been called inside RealNameAuth itself.
        EXPECT_EQ(_passed, 1) << config;
        EXPECT_EQ(Ui(), nullptr) << config;
    }
    EXPECT_EQ(_service.RequestCount(), 0);
}

TEST_F(AntiAddictionTest, FirstRunAsksForTheIdentityThenRemembersTheAdultAndSealsIt) {
    engine::LogCapture captured;
    StartCheck();
    ASSERT_NE(Ui(), nullptr);
    EXPECT_TRUE(Ui()->IsInputShown());  // the empty cached identity was refused
    EXPECT_FALSE(Ui()->IsLoadingShown());
    EXPECT_EQ(_passed, 0);

    Confirm("张三", kCard);
    Settle();
    EXPECT_EQ(_passed, 1);
    EXPECT_EQ(engine::PrefStore::Default().GetInt(AntiAddictionSDK::AdultKey), 1);
    _engine->Step();
    EXPECT_EQ(Ui(), nullptr);  // screens taken down
    // One check carried the empty cached identity and one the confirmed entry. The age is queried
    // once, after the acceptance.
    EXPECT_EQ(Requests("authentication/check"), 2);
    EXPECT_EQ(Requests("authentication/query"), 1);

    // What travelled: the credentials and the entry, as UTF-8 JSON.
    const auto received = _service.Received();
    // Entry 0 is the refused attempt with the empty identity; entry 1 is what the panel sent.
    const auto& auth = received[1];
    EXPECT_EQ(auth.Method, "POST");
    EXPECT_EQ(auth.ContentType, "application/json;charset=utf-8");
    const Json body = Json::parse(auth.Body);
    EXPECT_EQ(body["game_id"], "abcdef");
    EXPECT_EQ(body["game_secret"], kSecret);
    EXPECT_EQ(body["idname"], "张三");
    EXPECT_EQ(body["idcard"], kCard);
    EXPECT_EQ(body["user_id"], "AA-BB-CC-DD-EE-FF-00-11");

    // Sealed at rest, never in clear or in the log; readable again by this installation.
    const std::string stored = engine::PrefStore::Default().GetString(IdentityVault::CardKey);
    EXPECT_TRUE(stored.starts_with("sb1:"));
    EXPECT_EQ(stored.find(kCard), std::string::npos);
    EXPECT_EQ(IdentityVault::Load().Card, kCard);
    EXPECT_FALSE(captured.Contains(kCard));
    EXPECT_FALSE(captured.Contains(kSecret));
    EXPECT_FALSE(captured.Contains("AA-BB-CC"));
}

TEST_F(AntiAddictionTest, ACachedIdentityPassesWithoutThePanel) {
    ASSERT_TRUE(IdentityVault::Store({"张三", kCard}));
    StartCheck();
    EXPECT_EQ(_passed, 1);
    EXPECT_EQ(Requests("authentication/check"), 1);
    // The stored card was in the first request, and no entry was confirmed.
    EXPECT_EQ(Json::parse(_service.Received()[0].Body)["idcard"], kCard);
}

TEST_F(AntiAddictionTest, BusyServiceShowsThePanelAndHoldsRetriesForThreeSeconds) {
    // With an empty identity Answer would reply 1001 whatever the script says; a stored one lets
    // the busy code through.
    ASSERT_TRUE(IdentityVault::Store({"张三", kCard}));
    SetScript([](Script& s) { s.AuthBody = R"({"code":112008,"msg":"busy"})"; });
    StartCheck();
    ASSERT_NE(Ui(), nullptr);
    // The cached attempt was busy: a dialog and the panel to try again (not a dead end).
    EXPECT_TRUE(Ui()->IsInputShown());
    EXPECT_TRUE(Ui()->IsDialogShown());
    EXPECT_EQ(Ui()->DialogText(), AntiAddictionSDK::kBusyMsg);

    _engine->RunSeconds(1.5);  // the dialog went after 1.25 s
    EXPECT_FALSE(Ui()->IsDialogShown());
    Confirm("张三", kCard);  // within 3 s of the busy answer: nothing is sent
    Settle();
    EXPECT_EQ(Requests("authentication/check"), 1);
    EXPECT_TRUE(Ui()->IsDialogShown());

    // 1.5 s and 2.0 s make 3.5 s since the busy answer, past the 3 s hold, so the next confirm is
    // sent.
    _engine->RunSeconds(2.0);
    SetScript([](Script& s) { s.AuthBody = R"({"code":0})"; });
    Confirm("张三", kCard);
    Settle();
    EXPECT_EQ(Requests("authentication/check"), 2);
    EXPECT_EQ(_passed, 1);
}

TEST_F(AntiAddictionTest, FailuresLeaveThePanelUpWithTheirMessage) {
    StartCheck();
    ASSERT_TRUE(Ui()->IsInputShown());
    const struct {
        const char* Body;
        int DelayMs;
        const char* Message;
    } cases[] = {
        {R"({"code":1004,"msg":"no"})", 0, AntiAddictionSDK::kParamErrorMsg},
        {"<html>busy</html>", 0, AntiAddictionSDK::kNetErrorMsg},  // not JSON
        {R"({"code":"x"})", 0, AntiAddictionSDK::kNetErrorMsg},    // no integer code
        {R"({"code":0})", 4000, AntiAddictionSDK::kNetErrorMsg},   // past the time-out
    };
    for (const auto& c : cases) {
        SetScript([&](Script& s) {
            s.AuthBody = c.Body;
            s.AuthDelayMs = c.DelayMs;
        });
        // Without this wait, the dialog seen below could still be the one of the row before.
        _engine->RunSeconds(1.5);  // the last dialog is gone
        Confirm("张三", kCard);
        Settle();
        EXPECT_TRUE(Ui()->IsInputShown()) << c.Body;
        EXPECT_TRUE(Ui()->IsDialogShown()) << c.Body;
        EXPECT_EQ(Ui()->DialogText(), c.Message) << c.Body;
        EXPECT_EQ(_passed, 0) << c.Body;
    }
    // An entry is stored after it is accepted, so four failed ones leave nothing behind.
    EXPECT_TRUE(engine::PrefStore::Default().GetString(IdentityVault::CardKey).empty());
}

TEST_F(AntiAddictionTest, OneRequestAtATimeAndTheBootGoesOnOnce) {
    StartCheck();
    // The delay keeps the first confirm unanswered when the second is raised; no frame runs
    // between the two either.
    SetScript([](Script& s) { s.AuthDelayMs = 400; });
    Confirm("张三", kCard);
    Confirm("张三", kCard);  // while the first is on its way
    Settle();
    EXPECT_EQ(Requests("authentication/check"), 2);  // the cached attempt and one confirm
    EXPECT_EQ(_passed, 1);
}

TEST_F(AntiAddictionTest, MinorsPlayInTheEveningWindowUntilNineOnTheTrustedClock) {
    const struct {
        const char* What;
        int64_t LocalOffsetSec;  // from Saturday 20:15:30
        // The window includes 20:00:00 and ends before 21:00:00. From 20:15:30 to 21:00:00 is 44
        // min 30 s, or 2670 s. An offset of 2640 leads to 20:59:30 with 30 s left, and 2670 to
        // 21:00:00 itself, which is refused.
        int64_t SecondsLeft;     // -1: not admitted
    } cases[] = {
        {"Saturday 20:15:30", 0, 2670},
        {"Saturday 20:59:30", 2640, 30},  // whole minutes would have sent them away at once
        {"Sunday 20:00:00", 86400 - 930, 3600},
        {"Friday 20:15:30", -86400, 2670},
        {"Saturday 21:00:00", 2670, -1},
        {"Saturday 19:59:59", -931, -1},
        {"Wednesday 20:15:30", -3 * 86400, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        engine::PrefStore::Default().DeleteKey(AntiAddictionSDK::AdultKey);
        SetScript([&](Script& s) {
            s.Age = 12;
            s.TimeMs = (kSaturday201530 + c.LocalOffsetSec) * 1000;
        });
        ASSERT_TRUE(IdentityVault::Store({"小明", kCard}));
        _passed = 0;
        // The service's time decides whether the minor may play; just the seconds left are carried
        // over to the trusted clock. For the first row the deadline is 1000000000 + 2670 =
        // 1000002670, although the service's clock is far from that.
        _trustedSec = 1'000'000'000;  // the trusted clock need not agree with the service
        StartCheck();
        if (c.SecondsLeft < 0) {
            EXPECT_EQ(_passed, 0);
            ASSERT_NE(Ui(), nullptr);
            EXPECT_TRUE(Ui()->IsChildTipShown());
        } else {
            EXPECT_EQ(_passed, 1);
            EXPECT_EQ(AntiAddictionSDK::Instance().ChildDeadline(), 1'000'000'000 + c.SecondsLeft);
            // One second before the deadline a frame must not bring up the notice. At the deadline
            // itself the focus event has to show it without waiting for a frame.
            _trustedSec += c.SecondsLeft - 1;
            _engine->Step();
            EXPECT_TRUE(Ui() == nullptr || !Ui()->IsChildTipShown());
            _trustedSec += 1;
            _engine->NotifyFocus(true);  // resuming checks too
            ASSERT_NE(Ui(), nullptr);
            EXPECT_TRUE(Ui()->IsChildTipShown());
        }
        // A minor is not remembered as an adult, so the next launch checks again.
        EXPECT_EQ(engine::PrefStore::Default().GetInt(AntiAddictionSDK::AdultKey), 0);
        // The notice's only button quits.
        ui::FindPath(Ui()->GetGameObject(), "childTipPanel/Btn_quitGame")
            ->GetComponent<engine::ui::Button>()
            ->OnClick.Raise();
        EXPECT_TRUE(engine::Application::TakeQuitRequest());
        // Both objects keep state from this row. Destroying them and sweeping at once gives the
        // next row a new check and new screens.
        engine::Destroy(&Ui()->GetGameObject());
        engine::Destroy(&AntiAddictionSDK::Instance().GetGameObject());
        _engine->SweepDestroyed();
    }
    EXPECT_GE(Requests("holiday/query"), 4);  // asked on every decision
}

TEST_F(AntiAddictionTest, AnAccountDeletedAfterAcceptanceIsNotWrittenBackOnPause) {
    StartCheck();
    Confirm("张三", kCard);
    Settle();
    ASSERT_EQ(_passed, 1);
    SaveSys::Instance().DeleteAll();
    engine::PrefStore::Default().DeleteKey(IdentityVault::NameKey);
    engine::PrefStore::Default().DeleteKey(IdentityVault::CardKey);
    // Pause and loss of focus are the moments at which a game usually saves. A copy of the
    // identity kept in memory and written then would bring the deleted account back.
    _engine->NotifyPause(true);
    _engine->NotifyFocus(false);
    EXPECT_TRUE(engine::PrefStore::Default().GetString(IdentityVault::CardKey).empty());
    EXPECT_TRUE(engine::PrefStore::Default().GetString(IdentityVault::NameKey).empty());
}

}  // namespace
}  // namespace game
