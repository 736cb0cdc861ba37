// The connectivity and clock guard: freezes scaled game time, with a pop-up, while the device is
// offline, while no network time has been had, or while the device clock is more than half an
// hour off network time, and lets it run again once all three hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

// Where the guard looks at the outside world; tests put their own answers here.
struct GuardProbes {
    std::function<bool()> Online;            // some internet reachability
    std::function<int64_t()> DeviceUnixSec;  // the device's (untrusted) UTC clock
    static GuardProbes System();
};

class SFGMonitor : public engine::Component {
public:
    static constexpr const char* ResourceName = "SFGMonitor";
    static constexpr float C_CheckInterval = 10.0f;
    // Physics-step seconds between a failed check and its single delayed re-check.
    static constexpr float RecheckDelay = 5.0f;
    static constexpr int64_t MaxClockSkewSec = 1800;

    // The monitor on its kept-across-loads object "SFGMonitor", created on first access (an
    // engine must run).
    static SFGMonitor& Instance();
    static SFGMonitor* Existing();
    // Boot creator for the "SFGMonitor" service: touches the instance.
    static std::function<std::string()> BootService();

    // Replaces the probes of monitors created from now on (empty members: the system's).
    static void SetDefaultProbes(GuardProbes probes);
    void SetProbes(GuardProbes probes);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Resuming checks at once: un-pausing on iOS, regaining focus everywhere else.
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    void OnNTPHearbeat(int64_t ts);
    // With `syncTime` a direct synchronisation runs first; without, the outcome of the last
    // one (or heartbeat) counts, so a clock that never synchronised never passes.
    void CheckSession(bool syncTime);
    bool CheckLocalTimeIsOk() const;

    // Off: the monitor exists but never freezes anything (desktop settings).
    bool IsGuardOn() const { return _guardOn; }
    bool IsFrozen() const { return _frozen; }
    bool IsNeedCheck() const { return _isNeedCheck; }
    bool IsNetErrorShown() const;
    bool IsLocalTimeErrorShown() const;
    int SessionChecks() const { return _sessionChecks; }

private:
    static engine::GameObject* Build();
    void SetPopUp(engine::Handle<engine::GameObject>& popUp, bool shown);
    void Freeze();
    void Unfreeze();

    GuardProbes _probes = GuardProbes::System();
    engine::Handle<engine::GameObject> _netErrorPopUp;
    engine::Handle<engine::GameObject> _localTimeErrorPopUp;
    float _checkWaited = 0.0f;
    bool _isNeedCheck = false;
    bool _guardOn = true;
    bool _lastSyncOk = false;  // the latest synchronisation or heartbeat succeeded
    bool _frozen = false;
    float _frozeFrom = 1.0f;  // the time scale in force when the guard froze it
    int _sessionChecks = 0;
};

}  // namespace game
