// What the start scene shows around the stage digger: a round podium on a grassy disc, the
// light and sky, and a camera looking at the digger from slightly to one side.
#pragma once

namespace engine {
class GameObject;
}

namespace game {

// Builds the podium, light and camera under `stage`, whose origin is where the digger stands.
void BuildStageView(engine::GameObject& stage);

}  // namespace game
