// The real-name check's screens: the input panel with name and card fields, the error dialog,
// the spinner while the service is asked, and the minor's notice whose only way out quits.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class InputField;
}

namespace game {

class AntiAddictionUIMgr : public engine::Component {
public:
    static constexpr const char* ObjectName = "AntiAddictionUIMgr";
    static constexpr float DialogSeconds = 1.25f;
    static constexpr float SpinnerDegreesPerSecond = 360.0f;

    // Built with its screens (kept across loads) on first call, and again after
    // OnRealNameSueecess took them down.
    static AntiAddictionUIMgr& GetInstance();
    static AntiAddictionUIMgr* Existing();

    // All three screens hidden, the spinner turning.
    void Init();
    void DefineUserInfo();
    void StartReName();
    void OnRealNameSueecess();
    void IsOnChild();
    void QiutGame();
    // Shows `msg` for DialogSeconds; a dialog already showing keeps its text.
    void OnRealNameParamFail(const std::string& msg);
    void HideDialog();

    std::string userName;
    std::string cardId;
    // The check's answer to a confirm press (name, card, user id); dropped with the screens.
    std::function<void(const std::string&, const std::string&, const std::string&)> SendUserInfo;

    bool IsInputShown() const;
    bool IsChildTipShown() const;
    bool IsDialogShown() const;
    bool IsLoadingShown() const;
    std::string DialogText() const;

    void Update() override;
    void OnDestroy() override;

private:
    static engine::GameObject* Build();
    static bool Shown(const engine::Handle<engine::GameObject>& node);

    engine::Handle<engine::GameObject> _realNameCheckPanel;
    engine::Handle<engine::GameObject> _childTipPanel;
    engine::Handle<engine::GameObject> _dialog;
    engine::Handle<engine::GameObject> _loading;
    engine::Handle<engine::ui::InputField> _inputName;
    engine::Handle<engine::ui::InputField> _inputCard;
    float _spinnerAngle = 0.0f;
};

}  // namespace game
