// The name screen: a text field showing the current name; what the player types is cleaned of
// emoji and unusual characters, cut to the allowed width and vetted against the sensitive-word
// list before it becomes the name. A rejected name shows a tip and changes nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class InputField;
class Text;
}  // namespace engine::ui

namespace game {

class UISetMasterName : public engine::Component {
public:
    // Shown (and logged) when the vetted name is refused.
    static constexpr const char* RejectedTipId = "Name.Rejected";
    // How long the tip stays up, in seconds of real time.
    static constexpr float kTipSeconds = 2.5f;
    // What is removed from an entry, in this order (the filter applies them as listed).
    static constexpr std::array<std::string_view, 4> _emojiPatten = {
        "\\p{Cs}", "\\p{Co}", "\\p{Cn}", "[\\u2702-\\u27B0]"};

    // The field ("SetMasterNameInput") and its tip ("SetMasterNameTips") under `parent`.
    static UISetMasterName* Build(engine::GameObject& parent);

    engine::Handle<engine::ui::InputField> _inputField;
    engine::Handle<engine::GameObject> _tipsGo;
    engine::Handle<engine::ui::Text> _tipsText;

    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }
    void Update() override;

    void Init();
    void Destroy();
    void OnEndEditInput(const std::string& value);

    // UTF-8 in and out; the whole cleaning lives with the name rules (NameCheck).
    static std::string FilterEmoji(std::string_view str);
    // Longest prefix of whole characters within `length` (basic Latin 1, any other 2).
    static std::string RestrictInputContentLength(std::string_view value, int length);
    static bool IsContainedSensitiveWords(std::string_view value);

    void ShowTips(const std::string& tipsContent);
    void SetNickName(const std::string& name);

private:
    bool _subscribed = false;
    float _tipShownFor = 0.0f;
};

}  // namespace game
