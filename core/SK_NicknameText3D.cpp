/*
 * Keeps a text label above an object and fills it with the nickname read from a scorer. OnCreated
 * finds or builds the label, and OnStarted runs a routine that blanks it, waits and then sets
 * _following. From then on OnFrame compares the scorer's nickname with _shownName and rewrites the
 * text only when they differ. Position and rotation are set in OnFrame even before _following is
 * true.
 */
#include "core/SK_NicknameText3D.h"

#include "core/SK_PlayerManager.h"
#include "platform/carkit/CarController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/text/Utf.h"

#include <vector>

namespace {

constexpr float kDefaultScale = 0.22f;
constexpr float kDefaultHeightMetres = 1.25f;
constexpr int kDefaultFontSize = 36;

// At most kMaxNameCharacters characters, never cut inside one.
std::string Shown(const std::string& name) {
    // The limit counts code points, not bytes: 32 letters of two bytes each pass whole as 64
    // bytes, and a 33rd is dropped.
    std::u32string characters = text::ToUtf32(name);
    if (characters.size() <= SK_NicknameText3D::kMaxNameCharacters) return name;
    characters.resize(SK_NicknameText3D::kMaxNameCharacters);
    return text::FromUtf32(characters);
}

} // namespace

void SK_NicknameText3D::OnCreated() {
    if (!text) text = gameObject().GetComponentInChildren<ui::Text>(true);
    if (!text) {
        auto& label = engine::GameObject::Create("SK_NicknameText3D", &transform());
        label.transform().SetLocalScale({kDefaultScale, kDefaultScale, kDefaultScale});
        label.transform().SetLocalPosition({0.0f, kDefaultHeightMetres, 0.0f});
        auto& made = label.AddComponent<ui::Text>("Nickname");
        made.SetAlignment(ui::TextAlignment::MiddleCenter);
        made.SetFontSize(kDefaultFontSize);
        text = &made;
    }
    // Read after both branches, so a label found in the scene keeps its own height and a made one
    // gets 1.25. OnFrame uses only the y part.
    defLocation = text->transform().localPosition();
    text->SetAlpha(alpha);
}

void SK_NicknameText3D::OnStarted() { StartRoutine(TakeNickname()); }

engine::Routine SK_NicknameText3D::TakeNickname() {
    Clean();
    // Frames go on running during the wait, with _following still false, so the label stays blank
    // but is already placed.
    co_await engine::WaitForSeconds(kFirstNameSeconds);
    // A character's scorer comes from CharacterPlayerManager instead, so nothing is looked up for
    // it here.
    if (!isCharacter) playerManager = GetComponent<SK_PlayerManager>();
    _following = true;
}

SK_PlayerManager* SK_NicknameText3D::Source() const {
    return isCharacter ? CharacterPlayerManager.Get() : playerManager.Get();
}

bool SK_NicknameText3D::IsOwnedHere(const SK_PlayerManager& scorer) const {
    // The scorer's first view is kept while it is not being destroyed: one added later comes after it.
    const net::NetworkView* view = _sourceView.Get();
    // The scorer is compared too, because Source can hand over a different one and the kept view
    // would then answer for the wrong car.
    if (_viewOf.Get() != &scorer || !view || view->IsDestroying()) {
        view = scorer.GetComponent<net::NetworkView>();
        _sourceView = view;
        _viewOf = &scorer;
    }
    // A scorer without a view counts as owned here, so no name is shown for it.
    return !view || view->IsMine();
}

void SK_NicknameText3D::Clean() {
    if (text) text->SetText(std::string());
}

void SK_NicknameText3D::SetNick(const std::string& newNickName) {
    if (text) text->SetText(Shown(newNickName));
}

void SK_NicknameText3D::ShowOrHideText(bool show) {
    if (text) text->gameObject().SetActive(show);
}

SK_PlayerManager* SK_NicknameText3D::GetPlayerManager() {
    if (!engine::Engine::Exists()) return nullptr;
    engine::Engine& engine = engine::Engine::Get();
    std::vector<engine::Scene*> scenes = engine.LoadedScenes();
    // Added last, so a car in a loaded scene is found before one in the kept scene.
    scenes.push_back(&engine.KeptScene());
    for (engine::Scene* scene : scenes)
        for (engine::GameObject* root : scene->GetRootGameObjects())
            for (carkit::CarController* car : root->GetComponentsInChildren<carkit::CarController>(true)) {
                const auto* view = car->GetComponent<net::NetworkView>();
                // The search ends at the first owned car even when that car has no scorer; the
                // result is null then.
                if (view && view->IsMine()) return car->GetComponent<SK_PlayerManager>();
            }
    return nullptr;
}

void SK_NicknameText3D::OnFrame() {
    ui::Text* label = text.Get();
    if (!label) return;
    if (_following) {
        // Kept current: a nickname that arrives late (or changes) still shows.
        const SK_PlayerManager* source = Source();
        if (!source || IsOwnedHere(*source)) {
            // A missing scorer is handled like an owned one. The test avoids setting an already
            // blank text again every frame.
            if (!_shownName.empty() || !label->text().empty()) Clean();
            _shownName.clear();
        } else if (source->nickName != _shownName || label->text().empty() != _shownName.empty()) {
            // The full name is kept, not the cut one: a 40-character nickname would otherwise
            // differ from the label in every frame. Comparing emptiness as well restores the name
            // after an outside call to Clean.
            _shownName = source->nickName;
            SetNick(_shownName);
        }
    }
    // Straight above the parent's origin: the local offset is dropped before the height is added.
    engine::Transform& at = label->transform();
    const engine::Transform* parent = at.parent();
    // World up is used, not the parent's: with the parent at y 2 and a height of 1.25 the label
    // sits at y 3.25 even when the car is on its side.
    at.SetPosition((parent ? parent->position() : engine::Vector3::zero()) + engine::Vector3::up() * defLocation.y);
    // The label takes the camera's direction rather than aiming at its position, so it stays
    // parallel to the screen at the edges too. Without a camera it takes its parent's rotation.
    if (render::Camera* camera = render::Camera::main(_camera))
        at.SetRotation(FacingScreen(camera->transform().forward()));
    else
        at.SetLocalRotation(engine::Quaternion::identity());
}

engine::Quaternion SK_NicknameText3D::FacingScreen(engine::Vector3 cameraForward) {
    // Every label of a frame faces the same way: the last answer is kept.
    static bool known = false;
    static engine::Vector3 lastForward;
    static engine::Quaternion lastRotation;
    // The first call must compute even if the direction equals the initial lastForward, which is
    // what known is for. The statics are shared by all labels without a lock, so calls belong on
    // one thread.
    if (!known || !(cameraForward == lastForward)) {
        known = true;
        lastForward = cameraForward;
        lastRotation = engine::Quaternion::LookRotation(cameraForward);
    }
    return lastRotation;
}
