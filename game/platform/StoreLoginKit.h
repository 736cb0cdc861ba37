// What the game relies on from the store's login SDK and its age-check kit, as one interface:
// the phone build puts the store's packages behind it, the desktop a stand-in whose answers
// are settable (tests choose each outcome).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace game {

// A store error: a numeric code and a message (80002: the player cancelled).
class StoreError : public std::runtime_error {
public:
    StoreError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
    int Code;
};

struct StoreUser {
    std::string ObjectId;
    std::string Nickname;  // read and not used
    std::string Avatar;    // read and not used
};

struct AgeKitConfig {
    std::string ClientId;
    bool UseTimeLimit = true;
    bool UsePaymentLimit = true;
    bool ShowSwitchAccount = false;
};

class IStoreLoginKit {
public:
    virtual ~IStoreLoginKit() = default;

    // Mainland-China region.
    virtual void Init(const std::string& clientId, const std::string& clientToken,
                      const std::string& serverUrl) = 0;
    // Asynchronous; `done` gets the user, or the error the sign-in failed with (a StoreError
    // or anything else).
    virtual void Login(std::function<void(std::optional<StoreUser>, std::exception_ptr)> done) = 0;
    virtual void GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) = 0;

    virtual void KitInit(const AgeKitConfig& config, std::function<void(int code)> onMessage,
                         std::function<void(const std::string& message)> onException) = 0;
    virtual void KitStartup(bool isGuest, const std::string& openid) = 0;
    virtual void KitEnterGame() = 0;
    virtual int KitCurrentAgeLimit() = 0;
};

// The desktop stand-in: answers on the next frame as its script says.
class DesktopStoreLogin : public IStoreLoginKit {
public:
    enum class SignIn { SignedIn, StoreFailure, OtherFailure };
    enum class Kit { Code, Exception };

    struct Script {
        SignIn SignInOutcome = SignIn::SignedIn;
        int StoreErrorCode = 80002;
        // The user the SDK holds after a failed sign-in (none: nobody is signed in).
        std::optional<StoreUser> HeldAfterFailure;
        StoreUser User{"desktop-player", "player", ""};
        Kit KitOutcome = Kit::Code;
        int KitCode = 500;
        int AgeLimit = 18;
        std::string KitException = "kit failed";
    };

    Script Plan;
    // What the game asked of it.
    int Inits = 0;
    int Logins = 0;
    int Startups = 0;
    std::string LastStartupOpenid;
    AgeKitConfig LastKitConfig;
    bool EnteredGame = false;

    void Init(const std::string& clientId, const std::string& clientToken,
              const std::string& serverUrl) override;
    void Login(std::function<void(std::optional<StoreUser>, std::exception_ptr)> done) override;
    void GetCurrentUser(std::function<void(std::optional<StoreUser>)> done) override;
    void KitInit(const AgeKitConfig& config, std::function<void(int code)> onMessage,
                 std::function<void(const std::string& message)> onException) override;
    void KitStartup(bool isGuest, const std::string& openid) override;
    void KitEnterGame() override { EnteredGame = true; }
    int KitCurrentAgeLimit() override { return Plan.AgeLimit; }

private:
    std::optional<StoreUser> _current;
    std::function<void(int)> _onMessage;
    std::function<void(const std::string&)> _onException;
};

}  // namespace game
