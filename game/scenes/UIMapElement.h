// One card of the map window: the map's name and icon, and the actions its state offers
// (choose it, unlock it for good or play it once through a rewarded video).
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class MapSys;
struct MapEntry;
class StartBattleScene;

class UIMapElement : public engine::Component {
public:
    enum class MapElementType { None = 0, Cur = 1, Locked = 2, Unlocked = 3, Temp = 4 };
    struct TypeAndGo {
        MapElementType Type = MapElementType::None;
        engine::Handle<engine::GameObject> Go;
    };

    // A card (inactive until set up) under `parent`.
    static UIMapElement* Build(engine::GameObject& parent);

    std::vector<TypeAndGo> _typeGos;
    std::vector<engine::Handle<engine::ui::Text>> _nameTexts;
    engine::Handle<engine::ui::Button> _unlockBtn;
    engine::Handle<engine::ui::Button> _useBtn;
    engine::Handle<engine::ui::Button> _tryUseBtn;
    engine::Handle<engine::ui::Image> _iconImg;
    engine::Handle<engine::ui::Image> _cardBg;  // lit warm while the card is the chosen one

    // The catalogue id of the card's entry (the component's own Id() is its handle).
    int EntryId() const;
    MapElementType Type() const { return _type; }

    void Init(MapSys& sys, const MapEntry& entry, StartBattleScene* startBattleScene);
    void Destroy();
    void OnDestroy() override { Destroy(); }
    void SetType(MapElementType type);

    void OnUnlockMap(int MapId);
    void OnChangeCurMap(int newCurId);

    void OnClickUnlockBtn();
    void OnClickUseBtn();
    void OnClickTryUseBtn();

private:
    void ShowCurFrame(bool shown);

    MapSys* _sys = nullptr;
    const MapEntry* _entry = nullptr;
    engine::Handle<StartBattleScene> _startBattleScene;
    MapElementType _type = MapElementType::None;
    bool _subscribed = false;
};

}  // namespace game
