#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Orvanta {

// The main menu's choice of on-foot character: shows a preview of the chosen character at
// `_characterSpawnPosition` (without its name tag) and stores its index under "Character" at once.
// Entry i of `_characters` is the character the online spawn makes as number i + 1. On a first start
// (nothing stored) it steps to the next entry from the first. A stored index outside the list is
// replaced by the first entry with a warning; an empty list shows nothing. Main thread only.
class CharacterSelectionManager final : public engine::Script {
public:
    static constexpr const char* kCharacterKey = "Character";

    // The newest manager; tests false once it is gone.
    static inline engine::Ref<CharacterSelectionManager> Instance;

    engine::Ref<engine::Transform> _characterSpawnPosition;
    std::vector<std::string> _characters;  // template paths, in resource order
    engine::Ref<engine::GameObject> _currentCharacter;
    int _currentCharacterIndex = 0;

    void NextCharacter();
    void PreviousCharacter();

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    void DestroyPreview();
    void ShowCharacter();
    void StoreIndex() const;
    int CharacterCount() const { return static_cast<int>(_characters.size()); }
};

} // namespace Orvanta
