// The loading scene's component: draws the coming battle's robot names, shows the roster name by
// name (a line per name, the ready line, the count and the bar), then loads the battle scene.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class LoadingScene : public engine::Component {
public:
    // The view (each optional: without it the routine runs the same).
    engine::Handle<engine::ui::Text> _text;           // the name that has just become ready
    engine::Handle<engine::ui::Text> _progressText;   // the count
    engine::Handle<engine::ui::Image> _progressImg;   // a bar filled from 0 to 1
    engine::Handle<engine::GameObject> _namesParent;  // a line per ready name (a grid)

    void Start() override { Init(); }
    // Starts the loading routine (once; a second call does nothing).
    void Init();

    // What the labels and the bar show; read by tests.
    const std::string& Text() const { return _shownText; }
    const std::string& ProgressText() const { return _shownProgress; }
    float ProgressFill() const { return _progressFill; }
    int RosterSize() const { return _rosterSize; }

private:
    engine::Coroutine Loading();
    void ArrangeNameLines(int count);
    void AddNameLine(const std::string& name, bool isMaster);

    std::string _shownText;
    std::string _shownProgress;
    float _progressFill = 0.0f;
    int _rosterSize = 0;
    bool _started = false;
};

}  // namespace game
