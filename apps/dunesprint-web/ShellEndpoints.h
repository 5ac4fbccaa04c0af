#pragma once
#include "apps/dunesprint-web/FeedbackStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace webservice {

// The maker's services the game talks to besides its web service, on the same stand-in:
//   GET  /configs/<file>              the configuration file given at start (404 when none was given)
//   POST /v2/api/save_feedback_json   a problem or suggestion report: validated, stored, 400 when malformed
//   GET  /share                       the game's share page
class ShellEndpoints {
public:
    // Reads the configuration file (empty path: none) and opens the feedback table in the database.
    [[nodiscard]] static std::unique_ptr<ShellEndpoints> Open(const std::string& configPath,
                                                              const std::string& databasePath, std::string& error);

    void Register(httplib::Server& server);

    // Why a feedback report is refused; none for a good one.
    static std::optional<std::string> CheckReport(std::string_view body, FeedbackEntry& entry);

private:
    ShellEndpoints() = default;

    std::optional<std::string> _config;
    std::unique_ptr<FeedbackStore> _feedback;
};

} // namespace webservice
