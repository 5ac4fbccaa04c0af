/*
 * Each enabling starts a routine that requests the leaderboard, waits for the answer, parses it
 * and rebuilds the row list. The rows on screen are touched only after a successful, readable
 * answer, so a failed request leaves the previous list standing. _spawnedLeaderboardItems records
 * the rows built, which is how the next fill knows what to remove.
 */
#include "shell/LeaderboardScreen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/text/LogText.h"
#include "shell/WebServiceClient.h"

#include <algorithm>

namespace Orvanta {

void LeaderboardScreen::OnEnabled() { StartRoutine(GetLeaderboard()); }

engine::Routine LeaderboardScreen::GetLeaderboard() {
    ScopedOperation op(WebServiceClient::SendGetLeaderboard());
    co_await engine::WaitFor(op->AsAsync());
    if (!op->Succeeded()) {
        engine::Log::Error("Authentication Failed: " + text::ForLog(op->Error()));
        co_return;
    }
    engine::Log::Info("Authentication Success: " + text::ForLog(op->Text()));
    auto data = json::Read<LeaderboardData>(op->Text());
    if (!data) {
        // Nothing is replaced by an answer that cannot be read.
        engine::Log::Error("[LeaderboardScreen] The leaderboard cannot be read: " + text::ForLog(data.error()));
        co_return;
    }
    PopulateLeaderboardData(*data);
}

void LeaderboardScreen::PopulateLeaderboardData(const LeaderboardData& data) {
    // A row destroyed elsewhere tests false and is skipped.
    for (const auto& row : _spawnedLeaderboardItems)
        if (row) engine::Engine::Destroy(&row->gameObject());
    _spawnedLeaderboardItems.clear();
    // Tested after the clearing, so a readable answer without results empties the list.
    if (!data.Results) return;
    engine::Transform* content = leaderboardScroll ? leaderboardScroll->content() : nullptr;
    // 35 entries give 20 rows, 7 give 7, an empty list none.
    const int count = std::min(static_cast<int>(data.Results->size()), kMaxRows);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* object = engine::Engine::Get().Instantiate(leaderboardPrefab, content);
        if (!object) return;  // the engine has logged the missing template
        auto* item = object->GetComponent<SK_UI_LeaderboardItem>();
        if (!item) {
            engine::Log::Error("[LeaderboardScreen] The row template '" + leaderboardPrefab +
                               "' has no SK_UI_LeaderboardItem.");
            // Not yet in _spawnedLeaderboardItems, so the next fill would not remove it; it has to
            // go here.
            engine::Engine::Destroy(object);
            return;
        }
        const Result& entry = (*data.Results)[static_cast<std::size_t>(i)];
        item->Set(i, entry.Name.value_or(""), entry.Points, false);
        _spawnedLeaderboardItems.emplace_back(item);
    }
}

} // namespace Orvanta
