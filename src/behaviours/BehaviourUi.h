// The behaviours' game-lifetime canvas: the proximity-tip bar, the computer screen and the café
// seat's info, the dialog window, the behaviour panel and its info card, built once in code.
#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace lifesim {

// Creates "BehaviourCanvas" once, kept across scene changes; a second call returns it.
engine::GameObject& CreateBehaviourUi(engine::Engine& engine);
// The canvas when it exists.
engine::GameObject* BehaviourUiCanvas();
// Tears it down (the game ends) and clears the static references of its parts.
void DestroyBehaviourUi(engine::Engine& engine);

}  // namespace lifesim
