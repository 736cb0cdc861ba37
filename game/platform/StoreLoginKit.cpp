// Desktop stand-in of the store's login and age-check kit.
#include "game/platform/StoreLoginKit.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace game {

// Acts out the store's sign-in and age check from a settable script, recording what it was asked.
// Login and KitStartup copy the script when called and post the answer to the main thread, so
// changing Plan afterwards does not alter an answer already posted. KitInit has to come before
// KitStartup, because it stores the handlers that receive the kit's answer.
void DesktopStoreLogin::Init(const std::string& /*clientId*/, const std::string& /*clientToken*/,
                             const std::string& /*serverUrl*/) {
    ++Inits;
}

void DesktopStoreLogin::Login(
    std::function<void(std::optional<StoreUser>, std::exception_ptr)> done) {
    ++Logins;
    engine::Log().info("DesktopStoreLogin: signing in (desktop stand-in)");
    const Script plan = Plan;
    // Set before the answer is posted, so a GetCurrentUser call made from inside done already sees
    // this sign-in's outcome.
    if (plan.SignInOutcome == SignIn::SignedIn) {
        _current = plan.User;
    } else {
        _current = plan.HeldAfterFailure;
    }
    engine::MainThread::Post([plan, done = std::move(done)] {
        switch (plan.SignInOutcome) {
            case SignIn::SignedIn:
                done(plan.User, nullptr);
                break;
            case SignIn::StoreFailure:
                done(std::nullopt, std::make_exception_ptr(
                                       StoreError(plan.StoreErrorCode, "store sign-in failed")));
                break;
            case SignIn::OtherFailure:
                done(std::nullopt,
                     std::make_exception_ptr(std::runtime_error("the connection broke")));
                break;
        }
    });
}

// The user is captured at the time of the call; a later Login does not change this answer.
void DesktopStoreLogin::GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) {
    engine::MainThread::Post([user = _current, done = std::move(done)] { done(user); });
}

void DesktopStoreLogin::KitInit(const AgeKitConfig& config, std::function<void(int)> onMessage,
                                std::function<void(const std::string&)> onException) {
    LastKitConfig = config;
    _onMessage = std::move(onMessage);
    _onException = std::move(onException);
}

void DesktopStoreLogin::KitStartup(bool /*isGuest*/, const std::string& openid) {
    ++Startups;
    LastStartupOpenid = openid;
    const Script plan = Plan;
    // Copies of the handlers travel with the task, so a later KitInit does not redirect it. An
    // empty handler is skipped, and then no answer arrives.
    engine::MainThread::Post([plan, onMessage = _onMessage, onException = _onException] {
        if (plan.KitOutcome == Kit::Exception) {
            if (onException) {
                onException(plan.KitException);
            }
        } else if (onMessage) {
            onMessage(plan.KitCode);
        }
    });
}

}  // namespace game
