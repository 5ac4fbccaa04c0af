#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct GameOptions {
    bool headless = false;
    std::optional<long> frames;          // stop after this many frames
    std::string prefsPath;               // empty: DUNESPRINT_PREFS, else the user's data folder
    std::optional<std::uint64_t> seed;
    std::string journalPath;             // every stand-in service call as one JSON line
    std::string webServiceUrl;           // empty: the game's own service
    std::string stopAtScene;             // stop once the scene of this name is active (measuring)
    bool emptyFirstScene = false;        // an empty first scene in place of the game's (measuring)
    std::string autoplay;                // a scripted player's scenario ("drift"); empty: none
    bool summary = false;                // with autoplay: one JSON line of results at exit
    float frameRate = 60.0f;             // frames a second of the clock (stepped or paced)
    std::string pushPath;                // a push message the stand-in service delivers (JSON file)
    std::string deepLink;                // the link the game was opened with, as the system hands it over
    std::string voiceInputPath;          // a WAV file as the microphone; empty: a tone
    std::string multiplayer = "127.0.0.1:5056"; // the room service, HOST:PORT
    std::string room, password;          // with autoplay: the room a scenario makes or joins
    std::string playerName;              // with autoplay: the name a room scenario gives
    int look = -1;                       // with autoplay: the online drift's paint, wheels and character; -1: any
    bool untilServiceLost = false;       // with autoplay: stay in that room until the service is lost
};

// The game process: sets up the platform, loads the first scene, runs the frame loop until the
// game quits or the frame budget is spent, then quits cleanly and saves the preferences.
class GameApp {
public:
    explicit GameApp(GameOptions options);
    // Process exit status.
    int Run();

private:
    GameOptions _options;
};

} // namespace app
