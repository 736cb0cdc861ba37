// What progress needs of the ad service: show one rewarded video and say whether it paid out.
// The program uses the ad manager (AdMgrRewardAds); tests may pay out at once instead.
#pragma once

#include <functional>
#include <string>

namespace game {

class RewardAds {
public:
    virtual ~RewardAds() = default;
    // Starts a rewarded video; `done` receives whether the reward was earned. It may run
    // before this returns (an ad that cannot be shown fails at once). `granted` (may be empty)
    // runs when the network grants the reward, before `done`, at most once.
    virtual void ShowRewardVideo(const std::string& placement, const std::string& name,
                                 std::function<void(bool isRewardEfftive)> done,
                                 std::function<void()> granted) = 0;
};

// Pays every request out immediately (or refuses every one, for tests of the failure path).
class InstantRewardAds : public RewardAds {
public:
    explicit InstantRewardAds(bool paysOut = true) : _paysOut(paysOut) {}
    void ShowRewardVideo(const std::string&, const std::string&, std::function<void(bool)> done,
                         std::function<void()> granted) override {
        ++_shown;
        if (_paysOut && granted) {
            granted();
        }
        if (_stopAfterGrant) {
            return;  // the process "dies" between the grant and the close
        }
        if (done) {
            done(_paysOut);
        }
    }
    void SetPaysOut(bool paysOut) { _paysOut = paysOut; }
    void SetStopAfterGrant(bool stop) { _stopAfterGrant = stop; }
    int Shown() const { return _shown; }

private:
    bool _paysOut;
    bool _stopAfterGrant = false;
    int _shown = 0;
};

}  // namespace game
