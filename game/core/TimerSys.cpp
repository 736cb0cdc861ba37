// TimerSys: the timer list and its per-frame tick.
#include "game/core/TimerSys.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/core/MonoSys.h"

namespace game {

std::shared_ptr<TimerSys>& TimerSys::Slot() {
    static std::shared_ptr<TimerSys> instance;
    return instance;
}

TimerSys& TimerSys::Instance() {
    std::shared_ptr<TimerSys>& instance = Slot();
    engine::Engine& eng = engine::Engine::Get();
    // A destroyed registry is no longer ticked, so the next user gets a fresh, subscribed
    // one rather than timers that silently never move.
    if (!instance || instance->_engineSerial != eng.Serial() || !instance->_timerList) {
        instance.reset(new TimerSys());
        instance->_engineSerial = eng.Serial();
        instance->_timerList = std::make_unique<std::vector<std::shared_ptr<Timer>>>();
        MonoSys::Instance().AddUpdateEvent(instance.get(), &TimerSys::OnUpdateEvent);
    }
    return *instance;
}

std::shared_ptr<Timer> TimerSys::CreateTimer(bool shouldImmediateStart,
                                             bool shouldIgnoreTimeScale) {
    auto timer = std::make_shared<Timer>(shouldImmediateStart, shouldIgnoreTimeScale);
    if (!_timerList) {
        _timerList = std::make_unique<std::vector<std::shared_ptr<Timer>>>();
    }
    timer->_listed = true;
    _timerList->push_back(timer);
    return timer;
}

bool TimerSys::DestroyTimer(const std::shared_ptr<Timer>& timer) {
    return DestroyTimer(timer.get());
}

bool TimerSys::DestroyTimer(const Timer* timer) {
    if (!_timerList || timer == nullptr) {
        return false;
    }
    auto it = std::find_if(_timerList->begin(), _timerList->end(),
                           [timer](const std::shared_ptr<Timer>& t) { return t.get() == timer; });
    if (it == _timerList->end()) {
        return false;
    }
    (*it)->_listed = false;
    _timerList->erase(it);
    return true;
}

void TimerSys::Clear() {
    if (!_timerList) {
        return;
    }
    auto timers = std::move(*_timerList);
    _timerList->clear();
    for (auto& t : timers) {
        t->_listed = false;
        t->Destroy();
    }
}

void TimerSys::Destroy() {
    if (engine::Engine::Current() != nullptr) {
        MonoSys::Instance().RemoveUpdateEvent(this, &TimerSys::OnUpdateEvent);
    }
    Clear();
    _timerList.reset();
}

void TimerSys::OnUpdateEvent() {
    if (!_timerList) {
        return;
    }
    // A handler may destroy this registry and ask for a new one, which replaces it in the
    // slot: it stays alive until its tick is over, and the tick stops with its cleared list.
    const std::shared_ptr<TimerSys> keepAlive = Slot().get() == this ? Slot() : nullptr;
    // Handlers of TimeChangedEvent may create, pause or destroy timers. Walking a snapshot
    // and stamping each timer keeps "once per tick" exact: a removed timer stops at once
    // and never makes its successor skip the tick; a timer created during the tick is
    // picked up by the next pass of the same tick.
    const std::uint64_t tick = ++_tick;
    for (bool more = true; more && _timerList;) {
        more = false;
        const std::vector<std::shared_ptr<Timer>> snapshot = *_timerList;
        for (const auto& t : snapshot) {
            if (!t || !t->_listed || t->_tickStamp == tick) {
                continue;
            }
            t->_tickStamp = tick;
            t->UpdateTime();
            more = true;
        }
    }
}

}  // namespace game
