// Starts the analytics service and forwards the game's analytics events, adding the channel
// and the user id to every event with attributes. Lives on its kept-across-loads object
// "SdkMgr"; the user id is fixed on its first frame (events before that carry "1").
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/platform/GABridge.h"

namespace game {

class SdkMgr : public engine::Component {
public:
    static constexpr const char* kObjectName = "SdkMgr";
    using Attributes = std::map<std::string, std::string>;

    // The manager, made on first use. Needs a running engine.
    static SdkMgr& Instance();
    static SdkMgr* Existing();

    // "Taptap" until a manager reads the build settings ("null" when they are missing).
    static std::string channel;
    std::string userId = "1";

    GABridge& GaBridge() { return _gaBridge; }

    void GAEvent(const std::string& eId, const std::string& eLabel);
    void GAEvent(const std::string& eId, const char* eLabel) {
        GAEvent(eId, std::string(eLabel != nullptr ? eLabel : ""));
    }
    // Adds "Channel" and "User_Id" and sends; a missing map sends nothing.
    void GAEvent(const std::string& eId, std::optional<Attributes> dic);
    void GAEvent(const std::string& eId) { GAEvent(eId, Attributes{}); }
    void GAPage(const std::string& pName, int flag);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    GABridge _gaBridge;
    static engine::Handle<SdkMgr> _instance;
};

// Boot creator of the "SdkMgr" service.
std::string CreateSdkMgrService();

}  // namespace game
