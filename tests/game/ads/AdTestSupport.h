// Shared pieces of the ad tests: a scripted ad network whose events the test raises (from a
// worker thread when asked), a clean slate of the stored ad keys, and the analytics lines.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "game/ads/AdMgr.h"
#include "game/ads/AdNetwork.h"
#include "game/ads/TopOnSdk.h"
#include "game/platform/AnalyticsLog.h"

namespace game::adtest {

class FakeAdNetwork : public AdNetwork {
public:
    bool RewardedReady = true;
    bool InterstitialReady = false;
    std::string Status;  // what RewardedVideoStatus answers
    int Loads = 0;
    int Shows = 0;
    int InterstitialShows = 0;

    void SetLogDebug(bool) override {}
    void Init(const std::string&, const std::string&, InitListener listener) override {
        _init = std::move(listener);
    }
    void SetRewardedVideoListener(RewardedVideoListener listener) override {
        std::lock_guard lock(_mutex);
        _listener = std::move(listener);
    }
    void LoadRewardedVideo(const std::string&, const std::map<std::string, std::string>&) override {
        ++Loads;
    }
    std::string RewardedVideoStatus(const std::string&) override { return Status; }
    bool HasRewardedVideo(const std::string&) override { return RewardedReady; }
    void ShowRewardedVideo(const std::string&) override { ++Shows; }
    bool HasInterstitial(const std::string&) override { return InterstitialReady; }
    void ShowInterstitial(const std::string&) override { ++InterstitialShows; }

    // The network's answer to Init, from a thread of its own.
    void FinishInit(bool ok, const std::string& message = {}) {
        std::thread([&] { _init(ok, message); }).join();
    }
    // One event, raised on a thread of its own (as a phone network may).
    void RaiseFromWorker(RewardedVideoEvent event) {
        std::thread([&] {
            RewardedVideoListener listener;
            {
                std::lock_guard lock(_mutex);
                listener = _listener;
            }
            if (listener) {
                listener(event, "rv");
            }
        }).join();
    }

private:
    std::mutex _mutex;
    InitListener _init;
    RewardedVideoListener _listener;
};

// Forgets every stored ad key and the analytics file.
inline void ForgetAdState() {
    auto& prefs = engine::PrefStore::Default();
    for (const char* key :
         {AdMgr::TodayRVFinishedCntKey, AdMgr::AllRVFinishedCntKey, AdMgr::LastRVAdTSSKey,
          AdMgr::TodayDateKey, AdMgr::TodayWatchAdCntKey, TopOnSdk::CompleteAdTimesKey}) {
        prefs.DeleteKey(key);
    }
    prefs.Save();
    std::error_code ec;
    std::filesystem::remove(AnalyticsLog::File(), ec);
}

// The analytics file's lines, parsed.
inline std::vector<nlohmann::json> AnalyticsLines() {
    std::vector<nlohmann::json> lines;
    std::ifstream in(AnalyticsLog::File());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return lines;
}

// The "state" of every "ADEvent" line, in order, and the other ad event ids.
inline std::vector<std::string> AdEventTrail() {
    std::vector<std::string> trail;
    for (const auto& line : AnalyticsLines()) {
        const std::string id = line.value("event", "");
        if (id == "ADEvent") {
            trail.push_back(line["attributes"].value("state", ""));
        } else if (id.rfind("ADEvent", 0) == 0) {
            trail.push_back(id);
        }
    }
    return trail;
}

}  // namespace game::adtest
