#pragma once

namespace engine {
class Engine;
class GameObject;
}

namespace online {

// The online play's templates: the on-foot characters "Prefabs/Characters/MainCharacter_1" to _3 and
// the HUD's live and end-of-race score lines.
class OnlineContent {
public:
    static void RegisterTemplates(engine::Engine& engine);
    // Makes `root` an on-foot character: walker, animator, network view streaming its pose, emotes and
    // a name tag.
    static void BuildCharacter(engine::GameObject& root, int number);
    // Fits the car's network sync, first in the view's list (before the drift scorer and the
    // customizer, which the car builder adds after it).
    // The ping label, the room details button and dialog (hidden) and the join and leave toast on the
    // gameplay HUD.
    static void BuildRoomPresentation(engine::GameObject& hud);
    static void FitCarSync(engine::GameObject& car);
};

} // namespace online
