// Plays a parsed script into the input state, one frame at a time: steps run in order, each
// frame until a wait; clicks, taps and drags spread their events over the frames they need;
// screenshots are read back after the frame is rendered. Clicking a named element asks a
// lookup (the interface kit's) for its rectangle in window pixels.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Script.h"
#include "engine/render/RenderTypes.h"

namespace engine {

class ScriptPlayer {
public:
    using RectLookup = std::function<std::optional<render::RectPx>(std::string_view name)>;

    // Named clicks look their element up in the interface kit.
    explicit ScriptPlayer(Script script);

    // Replaces the lookup (tests); without one every named click waits and then fails.
    void SetRectLookup(RectLookup lookup) { _lookup = std::move(lookup); }

    // Pushes this frame's events (once per frame, from the presenter's input feed).
    void Feed(InputState& input);
    // Writes the screenshots asked for this frame from the renderer's pixels.
    void AfterRender();

    // Every step ran, every event was delivered and every screenshot written.
    bool Finished() const;
    bool Failed() const { return !_error.empty(); }
    // One line naming the step that failed: "line 7 (click StartBtn): no element ...".
    const std::string& Error() const { return _error; }
    int ScreenshotsWritten() const { return _written; }

private:
    enum class Outcome { Done, Retry };
    Outcome Run(const ScriptStep& step, InputState& input);
    void Schedule(std::int64_t frame, const InputEvent& event);
    void Fail(const ScriptStep& step, const std::string& why);

    Script _script;
    RectLookup _lookup;
    std::size_t _next = 0;
    std::int64_t _frame = 0;
    std::int64_t _resumeAt = 0;
    int _waited = 0;  // frames the current step has waited for its element or scene
    struct Scheduled {
        std::int64_t Frame = 0;
        InputEvent Event;
    };
    std::vector<Scheduled> _scheduled;  // in frame order
    struct Shot {
        const ScriptStep* Step = nullptr;
    };
    std::vector<Shot> _shots;
    int _written = 0;
    std::string _error;
};

}  // namespace engine
