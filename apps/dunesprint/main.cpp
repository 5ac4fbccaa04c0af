/*
 * Turns the command line into a GameOptions and hands it to GameApp, whose result becomes the
 * process's exit status. Each option is bound to a field, which the parser fills in; an option
 * left out keeps the default from GameOptions. Checks on a single value are attached to its
 * option, while the one rule that spans two options is tested after parsing.
 */
#include "apps/dunesprint/Autoplay.h"
#include "apps/dunesprint/GameApp.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    app::GameOptions options;
    CLI::App cli{"Dunesprint, a street-drifting car game"};
    cli.add_flag("--headless", options.headless, "Run without a window on a stepped clock (60 frames a second of game time, as fast as the machine goes)");
    // The lower bound keeps the division in the clocks sound: 1 gives a period of 1 s, 1000 gives
    // 0.001 s, and 0 is refused.
    cli.add_option("--frame-rate", options.frameRate, "Frames a second of the clock (default 60; a slow stepped clock with --headless)")
        ->check(CLI::Range(1.0f, 1000.0f));
    // The field is an optional, so leaving this out means no limit, while 0 is a real budget.
    cli.add_option("--frames", options.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--prefs", options.prefsPath, "Preference store file (default: DUNESPRINT_PREFS, else the user's data folder)");
    cli.add_option("--seed", options.seed, "Seed for the game's random numbers");
    cli.add_option("--journal", options.journalPath, "Append one JSON line per call to a stand-in service to this file");
    cli.add_option("--web-service", options.webServiceUrl, "Base address of the game's web service (a local stand-in, for example)");
    cli.add_option("--stop-at-scene", options.stopAtScene, "Stop once the scene of this name is active (for measuring start-up)");
    cli.add_flag("--empty-first-scene", options.emptyFirstScene, "Start in an empty first scene (the baseline for measuring start-up)");
    // The accepted names come from Autoplay itself, so an unknown scenario is refused while
    // parsing, before any set-up.
    cli.add_option("--autoplay", options.autoplay, "Let a scripted player play a scenario (needs --headless)")
        ->check(CLI::IsMember(app::Autoplay::ScenarioNames()));
    cli.add_option("--push", options.pushPath, "A push message (JSON file: notification, data, afterSeconds) for the stand-in service to deliver")
        ->check(CLI::ExistingFile);
    cli.add_option("--deeplink", options.deepLink, "Open the game with this link (an invite), as the system's launch link does");
    // Not checked here; GameApp::Run() reports an address it cannot use and returns 2.
    cli.add_option("--multiplayer", options.multiplayer, "The room service for online play, HOST:PORT (default 127.0.0.1:5056)");
    cli.add_option("--voice-input", options.voiceInputPath, "A WAV file the voice chat sends as the microphone (default: a tone)")
        ->check(CLI::ExistingFile);
    cli.add_option("--room", options.room, "With --autoplay: the room a scenario makes or joins by name");
    cli.add_option("--password", options.password, "With --autoplay: that room's password");
    cli.add_option("--name", options.playerName, "With --autoplay: the name a room scenario gives on the welcome screen");
    // Negative numbers are refused, so the default of -1, meaning any look, is reached only by
    // leaving the option out.
    cli.add_option("--look", options.look, "With --autoplay online-drift: which paint, wheels and character the player picks (default: by process id)")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--until-service-lost", options.untilServiceLost, "With --autoplay: an online scenario stays in its room until the service is lost");
    cli.add_flag("--summary", options.summary, "With --autoplay: print the run's results as one JSON line at exit");
    // Returns from main by itself on a parse error or after --help, so the lines below see only
    // options that passed their checks.
    CLI11_PARSE(cli, argc, argv);
    // Returns 2, the same status GameApp::Run() gives for options it cannot act on.
    if (!options.autoplay.empty() && !options.headless) {
        std::fputs("--autoplay needs --headless\n", stderr);
        return 2;
    }
    return app::GameApp(options).Run();
}
