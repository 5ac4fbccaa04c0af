#pragma once

// What the play-mode screen's continue runs.
enum class PlayModeType { QuickPlay = 0, JoinRoom = 1, CreateRoom = 2, Offline = 3 };
