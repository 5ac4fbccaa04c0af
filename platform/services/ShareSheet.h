#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// One share the game asked for.
struct ShareRequest {
    std::string subject;
    std::string text;
    std::string url;
};

// Stand-in for the device's native share sheet: it records and journals what it is asked to share and
// answers as scripted (by default "Completed" into the target "StandIn"). Nothing leaves the process.
// The answer comes on the main thread in a later frame, as the real sheet reports back.
class ShareSheet {
public:
    using Callback = std::function<void(const std::string& resultName, const std::string& targetName)>;

    static ShareSheet& Default();

    void Share(std::string subject, std::string text, std::string url, Callback onResult);
    // The same for a share that carries a secret: the journal keeps the given copies of text and url.
    void Share(std::string subject, std::string text, std::string url, Callback onResult, std::string journalText,
               std::string journalUrl);

    void ScriptResult(std::string resultName, std::string targetName);
    const std::vector<ShareRequest>& requests() const { return _requests; }
    void Reset();

private:
    std::vector<ShareRequest> _requests;
    std::string _result = "Completed";
    std::string _target = "StandIn";
};

} // namespace services
