// Store login: the stored flags, the login panel, the sign-in and the age-check kit's answers.
#include "game/platform/TapTapSdk.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/KeptService.h"
#include "game/platform/GABridge.h"
#include "game/platform/ServiceSettings.h"
#include "game/ui/DialogFactory.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

// Decides whether the boot may go on, by store sign-in and age check. RealNameAuth keeps the boot
// callback, then either signs in at once from a remembered answer or shows the panel whose button
// does so. Both ways go through LoginThen to LoginAndAntiAddiction, which prepares the kit, signs
// in, and lets TapAntiAddictionUIKit turn the kit's code into a yes or no. The statics carry the
// account id and flags between these steps, and the preference store carries them between runs:
// one key for a passed adult, another for a known minor.
std::string TapTapSdk::gameIdentifier;
std::string TapTapSdk::client_token;
std::string TapTapSdk::url;
std::string TapTapSdk::openid;
bool TapTapSdk::useTimeLimit = true;
bool TapTapSdk::usePaymentLimit = true;
bool TapTapSdk::showSwitchAccount = false;
int TapTapSdk::taptapLoginCash = 0;
int TapTapSdk::childLogined = 0;

namespace {

engine::Handle<TapTapSdk>& InstanceSlot() {
    static engine::Handle<TapTapSdk> instance;
    return instance;
}

std::shared_ptr<IStoreLoginKit>& KitSlot() {
    static std::shared_ptr<IStoreLoginKit> kit;
    return kit;
}

engine::PrefStore& Prefs() {
    return engine::PrefStore::Default();
}

// Runs `callBack` at most once however often the kit answers.
TapTapSdk::ResultCallback Once(TapTapSdk::ResultCallback callBack) {
    // Copies of the returned function share this one slot. It is emptied before the callback runs,
    // so a second answer, even one arriving from inside the callback, finds nothing to call.
    auto pending = std::make_shared<TapTapSdk::ResultCallback>(std::move(callBack));
    return [pending](bool ok) {
        if (auto run = std::exchange(*pending, nullptr)) {
            run(ok);
        }
    };
}

// Clears the minor's flag in memory and in the store, plus the stored id. The adult flag under
// LoginCashKey and the static openid are left alone.
void ForgetMinor() {
    TapTapSdk::childLogined = 0;
    Prefs().SetInt(TapTapSdk::ChildLoginedKey, 0);
    Prefs().DeleteKey(TapTapSdk::OpenIdKey);
}

}  // namespace

TapTapSdk& TapTapSdk::Instance() {
    return KeptService(InstanceSlot(), ObjectName);
}

TapTapSdk* TapTapSdk::Existing() {
    return InstanceSlot().Get();
}

// Passing null makes the next Kit() call create the desktop kit. Don't hold a reference from Kit()
// across this call, since the old kit may be freed.
void TapTapSdk::SetKit(std::shared_ptr<IStoreLoginKit> kit) {
    KitSlot() = std::move(kit);
}

IStoreLoginKit& TapTapSdk::Kit() {
    if (!KitSlot()) {
        KitSlot() = std::make_shared<DesktopStoreLogin>();
    }
    return *KitSlot();
}

// Keeps one callback only: a second call before the first has finished replaces the waiting one.
void TapTapSdk::RealNameAuth(std::function<void()> callBack) {
    _callBack = std::move(callBack);
    if (!IsLogined()) {
        ShowLoginPanel();
        return;
    }
    LoginThen(&TapTapSdk::OnLaunchResult);
}

void TapTapSdk::OnLaunchResult(bool ok) {
    if (ok) {
        ContinueBoot();
    } else {
        // A remembered answer that no longer passes must not leave the player without a
        // control: the login panel offers a new sign-in.
        ShowLoginPanel();
    }
}

void TapTapSdk::ShowLoginPanel() {
    // The panel is built once; while it exists, only its button and backdrop are shown again.
    if (_panel.Get() != nullptr) {
        SetButtonShown(true);
        return;
    }
    engine::GameObject* canvas = ui::MakeCanvas(PanelName, 940);
    engine::ui::Image* bg = ui::MakePanel(*canvas, "tapbg", theme::kDimmer, 0.0f, false);
    engine::ui::Button* button =
        ui::MakeButton(*canvas, "Btn_TapLogin", Tr("StoreLogin.Button"), theme::kButtonPrimary);
    ui::Place(button->GetGameObject(), {0.5f, 0.5f}, {360.0f, 84.0f});
    button->OnClick.Add(this, &TapTapSdk::OnLoginPressed);
    _panel = canvas;
    _btnTaptap = &button->GetGameObject();
    _tapbg = &bg->GetGameObject();
}

void TapTapSdk::OnLoginPressed() {
    // The hidden button doubles as the busy mark, so presses are ignored until a failed answer
    // shows it again.
    if (!IsLoginButtonShown()) {
        return;  // a sign-in is under way
    }
    SetButtonShown(false);
    // A new sign-in: whoever the kit last held as a minor is not assumed again.
    ForgetMinor();
    // With the minor's flag gone, LoginTapTap cannot take its shortcut with the stored id.
    LoginThen(&TapTapSdk::OnPanelLoginResult);
}

// Success removes the panel and resumes the boot. A minor's refusal leaves the button hidden and
// the boot callback waiting, while any other failure shows the button for another try.
void TapTapSdk::OnPanelLoginResult(bool ok) {
    if (ok) {
        if (engine::GameObject* panel = _panel.Get()) {
            engine::Destroy(panel);
        }
        // An empty handle makes the next ShowLoginPanel build a new panel.
        _panel = {};
        ContinueBoot();
    } else if (Prefs().GetInt(ChildLoginedKey, 0) == 1) {
        engine::Log().info("taptap验证为小孩");
    } else {
        SetButtonShown(true);
    }
}

// Taking the handler as a member pointer lets the launch and the panel share one sign-in route and
// differ only in how they treat the result.
void TapTapSdk::LoginThen(void (TapTapSdk::*onResult)(bool)) {
    // Through a handle: an answer after this object went away is dropped.
    LoginAndAntiAddiction([self = engine::Handle<TapTapSdk>(this), onResult](bool ok) {
        if (TapTapSdk* sdk = self.Get()) {
            (sdk->*onResult)(ok);
        }
    });
}

void TapTapSdk::SetButtonShown(bool shown) {
    for (auto* node : {&_btnTaptap, &_tapbg}) {
        if (engine::GameObject* object = node->Get()) {
            object->SetActive(shown);
        }
    }
}

// Also false before the panel has been built, when the handle is empty.
bool TapTapSdk::IsLoginButtonShown() const {
    const engine::GameObject* button = _btnTaptap.Get();
    return button != nullptr && button->ActiveSelf();
}

void TapTapSdk::ContinueBoot() {
    // The member is emptied before the call, so the callback runs once, and a RealNameAuth made
    // from inside it can store a new one without losing it.
    if (auto callBack = std::exchange(_callBack, nullptr)) {
        callBack();
    }
}

// A known minor counts as signed in too: that skips the panel, but LoginTapTap still sends the
// stored id through the age check.
bool TapTapSdk::IsLogined() {
    return Prefs().GetInt(LoginCashKey, 0) == 1 || Prefs().GetInt(ChildLoginedKey, 0) == 1;
}

void TapTapSdk::LoginAndAntiAddiction(ResultCallback callBack) {
    const ServiceSettings& settings = ServiceSettings::Current();
    const ServiceCredentials credentials = LoadServiceCredentials(settings);
    // Must be set before Init, which passes it to the kit, and before the age check, which uses it
    // as the client id. Without a credentials file it is empty.
    gameIdentifier = credentials.StoreClientId;
    Init(credentials.StoreClientToken, settings.StoreServiceUrl);
    LoginTapTap(Once(std::move(callBack)));
}

void TapTapSdk::Init(const std::string& clientToken, const std::string& serverUrl) {
    client_token = clientToken;
    url = serverUrl;
    // A failure here is only logged. The sign-in still goes ahead and gives the caller its answer.
    try {
        Kit().Init(gameIdentifier, client_token, url);
    } catch (const std::exception& e) {
        engine::Log().error("TapTapSdk: the store SDK cannot start: {}", e.what());
    }
}

void TapTapSdk::LoginTapTap(ResultCallback callBack) {
    // The minor's flag is tested first and wins over the adult one: with both set to 1 the age
    // check still runs. With only the adult flag set, the answer is yes without a sign-in or a kit
    // call.
    if (Prefs().GetInt(ChildLoginedKey, 0) == 1) {
        openid = Prefs().GetString(OpenIdKey);
        TapAntiAddictionUIKit(std::move(callBack));
        return;
    }
    taptapLoginCash = Prefs().GetInt(LoginCashKey, 0);
    if (taptapLoginCash == 1) {
        callBack(true);
        return;
    }
    // The callback is copied, not moved, because the catch around Login below still needs it.
    auto afterSignIn = [callBack](std::optional<StoreUser> user, std::exception_ptr error) {
        if (user) {
            engine::Log().info("login sucess:{}", MaskedId(user->ObjectId));
            openid = user->ObjectId;
            Prefs().SetString(OpenIdKey, openid);
        } else {
            // Rethrowing sorts the error by type. A StoreError, or no user and no error, falls
            // through to GetCurrentUser, since the SDK may still hold an account; code 80002, for
            // example, logs the cancellation and still asks. Other errors answer no and stop here.
            try {
                if (error) {
                    std::rethrow_exception(error);
                }
                engine::Log().error("TapTapSdk: the sign-in ended without a user");
            } catch (const StoreError& e) {
                engine::Log().info("encounter exception:{} message:{}", e.Code, e.what());
                if (e.Code == kCodeCancelled) {
                    engine::Log().info("登录取消");
                }
            } catch (const std::exception& e) {
                // Not the store's own kind: still only a failed sign-in, never a stuck boot.
                engine::Log().error("TapTapSdk: the sign-in failed: {}", e.what());
                callBack(false);
                return;
            } catch (...) {
                engine::Log().error("TapTapSdk: the sign-in failed with an unknown error");
                callBack(false);
                return;
            }
        }
        try {
            // After a successful sign-in openid is already filled and is kept; the current user
            // then only confirms that someone is signed in.
            Kit().GetCurrentUser([callBack](std::optional<StoreUser> current) {
                if (!current) {
                    engine::Log().info("当前未登录");
                    callBack(false);
                    return;
                }
                if (openid.empty()) {
                    // A failed sign-in, but the SDK still holds someone: that account's id.
                    openid = current->ObjectId;
                }
                if (openid.empty()) {
                    engine::Log().error("TapTapSdk: the signed-in user has no id");
                    callBack(false);
                    return;
                }
                Prefs().SetString(OpenIdKey, openid);
                TapAntiAddictionUIKit(callBack);
            });
        } catch (const std::exception& e) {
            engine::Log().error("TapTapSdk: the current user cannot be read: {}", e.what());
            callBack(false);
        }
    };
    // Clears an id left from an earlier attempt; otherwise the empty() test after a failed sign-in
    // would keep that old account. The minor's shortcut above has already returned, so its id is
    // not lost.
    openid.clear();
    try {
        Kit().Login(std::move(afterSignIn));
    } catch (const std::exception& e) {
        engine::Log().error("TapTapSdk: the sign-in cannot start: {}", e.what());
        callBack(false);
    }
}

// Expects openid and gameIdentifier to be set already. The handlers are local functions so that
// the catch at the end can reuse the exception handler.
void TapTapSdk::TapAntiAddictionUIKit(ResultCallback callBack) {
    AgeKitConfig config;
    config.ClientId = gameIdentifier;
    config.UseTimeLimit = useTimeLimit;
    config.UsePaymentLimit = usePaymentLimit;
    config.ShowSwitchAccount = showSwitchAccount;
    auto onMessage = [callBack](int code) {
        if (code == kKitChild) {
            // Stored before the answer goes out, because OnPanelLoginResult reads this flag to
            // tell a minor from a failed sign-in.
            childLogined = 1;
            Prefs().SetInt(ChildLoginedKey, 1);
            Prefs().SetString(OpenIdKey, openid);
            callBack(false);
            engine::Log().info("Code:{}", code);
            Prefs().Save();
        } else if (code == kKitPassed) {
            engine::Log().info("实名服务初始化成功！！！");
            // Stays 0 if the kit throws, which counts as under 18: play goes on, but no adult flag
            // is stored.
            int ageLimit = 0;
            try {
                Kit().KitEnterGame();
                ageLimit = Kit().KitCurrentAgeLimit();
            } catch (const std::exception& e) {
                engine::Log().error("TapTapSdk: the kit cannot say the age limit: {}", e.what());
            }
            // A limit of 18 stores 1 and 17 stores 0. Both let the player in now, but only 1 lets
            // later launches skip the sign-in and the age check.
            taptapLoginCash = ageLimit > 17 ? 1 : 0;
            Prefs().SetInt(LoginCashKey, taptapLoginCash);
            if (taptapLoginCash == 1) {
                // Needed because LoginTapTap tests the minor's flag first and would otherwise
                // ignore the adult one.
                ForgetMinor();  // an adult now: no minor's flag or id kept
            }
            // Saved before the answer, since callBack(true) leads straight into the rest of the
            // boot.
            Prefs().Save();
            callBack(true);
        } else {
            // Any other code refuses entry and leaves the stored flags as they were, so a
            // remembered minor at launch gets the login panel.
            callBack(false);
            engine::Log().info("Code:{}", code);
            Prefs().Save();
        }
    };
    // Stores no flag, so the pass holds for this attempt only and the next launch checks again.
    auto onException = [callBack](const std::string& message) {
        callBack(true);  // a failing kit does not block play
        engine::Log().error("taptap异常:{}", message);
    };
    try {
        // The handlers go in before the start-up, whose answer is delivered through them.
        Kit().KitInit(config, onMessage, onException);
        Kit().KitStartup(false, openid);
    } catch (const std::exception& e) {
        // A kit that throws straight away is treated like one that reports an exception later.
        onException(e.what());
    }
}

void TapTapSdk::OnDestroy() {
    ForgetKeptService(InstanceSlot(), this);
}

// The user id passed in is ignored; the check runs on the store account's own id. The callback
// does not run while the player is refused.
void StoreAgeCheck::RealNameAuth(const std::string& /*userId*/, std::function<void()> onMayPlay) {
    TapTapSdk::Instance().RealNameAuth(std::move(onMayPlay));
}

}  // namespace game
