// Records battles for replays. Handed to the battle scenes (BattleSceneOptions::OnBuilt), it
// takes down what each battle starts from when its scene is built, every frame's time step and
// steering where the stick enters the battle (the input service's joystick), and the state hash
// the battle ends on; after each battle the whole recording is written to its file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/battle/replay/BattleReplay.h"
#include "game/battle/view/InputService.h"

namespace game {

class BattleLogic;

class BattleRecorder : public std::enable_shared_from_this<BattleRecorder> {
public:
    // `runSeed` is reported with every battle (the run's seed, not the battle's own).
    static std::shared_ptr<BattleRecorder> Create(std::filesystem::path file,
                                                  std::uint64_t runSeed);

    // Disarmed, battles built from then on are not recorded; one already being recorded goes on
    // to its end. A new recorder is armed (the windowed game toggles it with a key).
    void SetArmed(bool armed) { _armed = armed; }
    bool IsArmed() const { return _armed; }

    // The hook for BattleSceneOptions::OnBuilt.
    std::function<void(BattleLogic&, InputService&)> Hook();
    // Starts recording `battle` (armed only): wraps the input service's stick so each reading
    // is kept with its frame's time step, and listens for the battle's end.
    void Attach(BattleLogic& battle, InputService& input);

    // Battles finished and written, in order.
    const std::vector<BattleReplay>& Battles() const { return _battles; }
    // The last failure (the file could not be written, a frame went unread), one line; empty
    // when every recorded battle is in the file.
    const std::string& Error() const { return _error; }
    const std::filesystem::path& File() const { return _file; }

private:
    struct Take;
    BattleRecorder(std::filesystem::path file, std::uint64_t runSeed)
        : _file(std::move(file)), _runSeed(runSeed) {}
    static JoystickAxes Steer(Take& take, JoystickAxes axes);
    void Finish(Take& take, const BattleLogic& battle);

    std::filesystem::path _file;
    std::uint64_t _runSeed = 0;
    bool _armed = true;
    int _attached = 0;  // battles built while attached, recorded or not: their numbers
    std::vector<BattleReplay> _battles;
    std::string _error;
};

}  // namespace game
