/*
 * Keeps one preview object in step with an index that is also stored in the preferences. Start-up
 * and both step methods follow the same order: destroy the old preview, settle the index, show the
 * new preview, store the index. ShowCharacter and StoreIndex both read `_currentCharacterIndex`,
 * so it has to be set before they run.
 */
#include "online/CharacterSelectionManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace Orvanta {

void CharacterSelectionManager::OnCreated() { Instance = this; }

void CharacterSelectionManager::OnStarted() {
    engine::Log::Info("CharacterSelectionManager 1");
    int characterIndex = prefs::Prefs::GetInt(kCharacterKey, -1);
    engine::Log::Info("CharacterSelectionManager 2 characterIndex: " + std::to_string(characterIndex));
    // A stored 5 with three characters becomes 0. With an empty list the stored number is left
    // alone: nothing is shown, and StoreIndex writes the same number back.
    if (characterIndex >= CharacterCount() && CharacterCount() > 0) {
        engine::Log::Warning(fmt::format("Stored character {} is not one of the {} characters; the first is shown",
                                         characterIndex, CharacterCount()));
        characterIndex = 0;
    }
    if (characterIndex < 0) {
        engine::Log::Info("CharacterSelectionManager 3");
        // -1 means nothing is stored. NextCharacter shows and stores by itself, hence the return;
        // with three characters it moves from 0 to 1, with one it stays at 0.
        NextCharacter();
        return;
    }
    DestroyPreview();
    engine::Log::Info("CharacterSelectionManager 4");
    _currentCharacterIndex = characterIndex;
    ShowCharacter();
    StoreIndex();
}

void CharacterSelectionManager::OnDestroyed() { DestroyPreview(); }

void CharacterSelectionManager::NextCharacter() {
    // The old preview goes first, because ShowCharacter overwrites the reference through which it
    // is destroyed.
    DestroyPreview();
    if (CharacterCount() > 0) _currentCharacterIndex = (_currentCharacterIndex + 1) % CharacterCount();
    engine::Log::Info("CharacterSelectionManager 5");
    ShowCharacter();
    StoreIndex();
}

void CharacterSelectionManager::PreviousCharacter() {
    DestroyPreview();
    // With no characters there is no last one to wrap to: the index stays.
    if (CharacterCount() > 0)
        _currentCharacterIndex = _currentCharacterIndex - 1 < 0 ? CharacterCount() - 1 : _currentCharacterIndex - 1;
    ShowCharacter();
    StoreIndex();
}

void CharacterSelectionManager::DestroyPreview() {
    if (engine::GameObject* preview = _currentCharacter.Get()) engine::Engine::Destroy(preview);
    // With the reference cleared, a further call finds nothing to destroy.
    _currentCharacter = nullptr;
}

void CharacterSelectionManager::ShowCharacter() {
    // Covers the empty list, where even index 0 is outside, and a stored index kept while the list
    // is empty.
    if (_currentCharacterIndex < 0 || _currentCharacterIndex >= CharacterCount()) return;
    const engine::Transform* spot = _characterSpawnPosition.Get();
    const engine::Vector3 at = spot ? spot->position() : transform().position();
    engine::GameObject* preview = engine::Engine::Get().Instantiate(
        _characters[static_cast<std::size_t>(_currentCharacterIndex)], at, engine::Quaternion::identity());
    if (!preview) return;  // logged by the engine
    _currentCharacter = preview;
    // The preview shows no nickname.
    if (ui::Text* nickname = preview->GetComponentInChildren<ui::Text>()) engine::Engine::Destroy(nickname);
}

void CharacterSelectionManager::StoreIndex() const {
    prefs::Prefs::SetInt(kCharacterKey, _currentCharacterIndex);
    // A failed save is only logged; the choice stays in use while this manager lives.
    if (!prefs::Prefs::Save()) engine::Log::Error("The chosen character could not be saved");
}

} // namespace Orvanta
