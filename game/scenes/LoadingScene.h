// The loading scene's component: draws the coming battle's robot names, shows the roster name by
// name with a progress count and bar, then loads the battle scene.
#pragma once

#include <string>

#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"

namespace game {

class LoadingScene : public engine::Component {
public:
    void Start() override { Init(); }
    // Starts the loading routine (once; a second call does nothing).
    void Init();

    // What the labels and the bar show; read by the view and by tests.
    const std::string& Text() const { return _text; }
    const std::string& ProgressText() const { return _progressText; }
    float ProgressFill() const { return _progressFill; }
    int RosterSize() const { return _rosterSize; }

private:
    engine::Coroutine Loading();

    std::string _text;
    std::string _progressText;
    float _progressFill = 0.0f;
    int _rosterSize = 0;
    bool _started = false;
};

}  // namespace game
