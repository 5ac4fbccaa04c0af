#pragma once
#include "platform/engine/Result.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "shell/ConfigFileRecords.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Orvanta {

// Fetches the remote configuration file once when it starts and, when the file asks for an update
// ("android"."enabled") to a version above the running one, shows the overlay canvas's forced-update
// pop-up, cancellable as the file says. The file is outside input: a body over kMaxBodyBytes, a member
// of the wrong type or a null anywhere is a failed read (one error line) and shows nothing.
class ConfigFileLoader final : public engine::Script {
public:
    static constexpr std::string_view kConfigPath = "/configs/dunesprint.json";
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;

    // The file's address on the configuration host.
    static std::string ConfigUrl();

    // True when both parse as versions (two to four dot-separated whole numbers) and `current` is the
    // lower one; a missing component ranks below 0 (1.2 < 1.2.0). Otherwise a warning and false.
    static bool IsVersionLess(std::string_view current, std::string_view required);

    // The file's text as records, or why it cannot be used.
    static engine::Result<Root> ReadRoot(std::string_view text);

protected:
    void OnStarted() override;

private:
    engine::Routine DownloadConfig();
};

} // namespace Orvanta
