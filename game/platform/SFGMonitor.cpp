// Connectivity and clock guard: its pop-ups, the checks and the time scale it holds at 0.
#include "game/platform/SFGMonitor.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Socket.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/RuntimePlatform.h"
#include "game/nettime/NTPMgr.h"
#include "game/platform/ServiceSettings.h"
#include "game/ui/DialogFactory.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"

namespace game {

namespace {

// Holds game time at scale 0 while the session checks fail and shows which of two causes it is.
// Start subscribes to the network clock's heartbeat and runs the first check; after that,
// heartbeats, resuming the app and a delayed re-check from Update all lead into CheckSession. It
// combines reachability, the last synchronisation result and the clock skew, then switches the
// pop-ups and calls Freeze or Unfreeze. With the guard off in the settings, none of these paths
// touches the time scale.
engine::Handle<SFGMonitor>& InstanceSlot() {
    static engine::Handle<SFGMonitor> instance;
    return instance;
}

// Template for the probes of new monitors; replacing it does not reach a monitor that already
// exists.
GuardProbes& DefaultProbes() {
    static GuardProbes probes = GuardProbes::System();
    return probes;
}

// A dimmed window with a title and a line of text; hidden until the guard shows it.
void MakePopUp(engine::GameObject& canvas, const char* name, const char* title, const char* body) {
    engine::GameObject* popUp = ui::MakeNode(canvas, name);
    ui::MakeDimmer(*popUp, std::string(name) + "Dimmer");
    engine::GameObject* window =
        ui::MakeWindow(*popUp, std::string(name) + "Window", {720.0f, 300.0f}, Tr(title));
    ui::MakeBodyText(*window, std::string(name) + "Text", Tr(body), {640.0f, 170.0f},
                     {0.0f, 96.0f});
    popUp->SetActive(false);
}

}  // namespace

GuardProbes GuardProbes::System() {
    GuardProbes probes;
    probes.Online = engine::net::IsInternetReachable;
    probes.DeviceUnixSec = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    return probes;
}

engine::GameObject* SFGMonitor::Build() {
    engine::GameObject* canvas = ui::MakeCanvas(ResourceName, 950);
    MakePopUp(*canvas, "NetErrorPopUp", "Guard.NetTitle", "Guard.NetBody");
    MakePopUp(*canvas, "LocalTimeErrorPopUp", "Guard.ClockTitle", "Guard.ClockBody");
    return canvas;
}

SFGMonitor& SFGMonitor::Instance() {
    if (SFGMonitor* monitor = InstanceSlot().Get()) {
        return *monitor;
    }
    engine::GameObject* object = Build();
    engine::DontDestroyOnLoad(object);
    auto* monitor = object->AddComponent<SFGMonitor>();
    monitor->_netErrorPopUp = ui::FindPath(*object, "NetErrorPopUp");
    monitor->_localTimeErrorPopUp = ui::FindPath(*object, "LocalTimeErrorPopUp");
    monitor->SetProbes(DefaultProbes());
    // Read once at creation, so later settings changes do not switch an existing monitor.
    monitor->_guardOn = ServiceSettings::Current().ClockGuard;
    InstanceSlot() = monitor;
    return *monitor;
}

SFGMonitor* SFGMonitor::Existing() {
    return InstanceSlot().Get();
}

std::function<std::string()> SFGMonitor::BootService() {
    return [] { return Instance().GetGameObject().Name(); };
}

void SFGMonitor::SetDefaultProbes(GuardProbes probes) {
    DefaultProbes() = std::move(probes);
}

// Each probe falls back to the system's on its own when empty, so the checks can call both without
// testing them.
void SFGMonitor::SetProbes(GuardProbes probes) {
    const GuardProbes system = GuardProbes::System();
    _probes.Online = probes.Online ? std::move(probes.Online) : system.Online;
    _probes.DeviceUnixSec =
        probes.DeviceUnixSec ? std::move(probes.DeviceUnixSec) : system.DeviceUnixSec;
}

void SFGMonitor::Start() {
    SetPopUp(_netErrorPopUp, false);
    SetPopUp(_localTimeErrorPopUp, false);
    _checkWaited = 0.0f;
    if (!_guardOn) {
        engine::Log().info("SFGMonitor: the guard is off in these settings; play goes on offline");
        return;
    }
    NTPMgr& ntp = NTPMgr::Instance();
    ntp.StartHearbeat();
    ntp.AddHearbeatCallBack(this, &SFGMonitor::OnNTPHearbeat);
    // Synchronises directly, because _lastSyncOk starts false and a check without a
    // synchronisation would fail.
    CheckSession(true);
}

void SFGMonitor::Update() {
    if (!_guardOn || !_isNeedCheck) {
        return;
    }
    // Physics-step time, not frame time: scaled time stands still while the guard holds it.
    _checkWaited -= engine::Time::FixedDeltaTime();
    // The delay runs down by one physics step per update: with a step of 0.02, 5.0 takes about 250
    // updates. The small margin absorbs rounding from the repeated subtraction.
    if (_checkWaited <= 0.001f) {
        // A clock that failed to synchronise asks again; otherwise its last answer stands.
        CheckSession(!_lastSyncOk);
        // CheckSession sets this again when it fails, so clearing it afterwards is what limits a
        // failure to one re-check; a failed check from a later heartbeat or resume arms the next.
        _isNeedCheck = false;
    }
}

void SFGMonitor::OnDestroy() {
    // At teardown the network clock may already be gone, so it is only asked for when it exists.
    if (NTPMgr::HasInstance()) {
        NTPMgr::Instance().RemoveHearbeatCallBack(this, &SFGMonitor::OnNTPHearbeat);
    }
    // Without this, a monitor destroyed while holding time would leave the scale at 0.
    Unfreeze();
    if (InstanceSlot().Get() == this) {
        InstanceSlot() = {};
    }
}

void SFGMonitor::OnApplicationPause(bool paused) {
    if (_guardOn && !paused && GetRuntimePlatform() == RuntimePlatform::IPhonePlayer) {
        CheckSession(true);
    }
}

void SFGMonitor::OnApplicationFocus(bool focused) {
    if (_guardOn && focused && GetRuntimePlatform() != RuntimePlatform::IPhonePlayer) {
        CheckSession(true);
    }
}

void SFGMonitor::OnNTPHearbeat(int64_t ts) {
    // 0 is a failed background query: network time is not to be had now.
    _lastSyncOk = ts != 0;
    CheckSession(false);
}

void SFGMonitor::CheckSession(bool syncTime) {
    if (!_guardOn) {
        return;
    }
    ++_sessionChecks;
    bool ok = _lastSyncOk;
    const bool online = _probes.Online();
    if (syncTime) {
        // The callback writes to the local ok, so it has to run before this call returns; the next
        // line already reads it.
        NTPMgr::Instance().DoSyncSessionDirect([&ok](bool isOk) { ok = isOk; });
        _lastSyncOk = ok;
    }
    if (online && ok) {
        SetPopUp(_netErrorPopUp, false);
        if (CheckLocalTimeIsOk()) {
            SetPopUp(_localTimeErrorPopUp, false);
            Unfreeze();
            _isNeedCheck = false;
        } else {
            SetPopUp(_localTimeErrorPopUp, true);
            Freeze();
            _isNeedCheck = true;
        }
    } else {
        SetPopUp(_netErrorPopUp, true);
        SetPopUp(_localTimeErrorPopUp, false);
        Freeze();
        _isNeedCheck = true;
    }
    _checkWaited = RecheckDelay;
}

bool SFGMonitor::CheckLocalTimeIsOk() const {
    const int64_t skew = _probes.DeviceUnixSec() - NTPMgr::Instance().GetCurNTPTimeStampSec();
    // Counts both directions and includes the limit: 1800 seconds fast or slow passes, 1801 does
    // not.
    return std::llabs(skew) <= MaxClockSkewSec;
}

bool SFGMonitor::IsNetErrorShown() const {
    const engine::GameObject* popUp = _netErrorPopUp.Get();
    return popUp != nullptr && popUp->ActiveSelf();
}

bool SFGMonitor::IsLocalTimeErrorShown() const {
    const engine::GameObject* popUp = _localTimeErrorPopUp.Get();
    return popUp != nullptr && popUp->ActiveSelf();
}

void SFGMonitor::SetPopUp(engine::Handle<engine::GameObject>& popUp, bool shown) {
    if (engine::GameObject* object = popUp.Get()) {
        object->SetActive(shown);
    }
}

void SFGMonitor::Freeze() {
    // Saves the scale only on the first freeze; a repeat would save the 0 set below, and Unfreeze
    // could not bring the old speed back.
    if (!_frozen) {
        _frozeFrom = engine::Time::TimeScale();
        _frozen = true;
        engine::Log().info("SFGMonitor: game time held");
    }
    // Set on every failed check, so a scale changed by other code meanwhile goes back to 0.
    engine::Time::SetTimeScale(0.0f);
}

void SFGMonitor::Unfreeze() {
    if (!_frozen) {
        return;  // a scale someone else set is theirs to change
    }
    _frozen = false;
    // Another owner that set a scale of its own meanwhile keeps it.
    if (engine::Time::TimeScale() == 0.0f) {
        engine::Time::SetTimeScale(_frozeFrom);
    }
    engine::Log().info("SFGMonitor: game time runs again");
}

}  // namespace game
