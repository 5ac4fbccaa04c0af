/*
 * Serves a configuration file, a feedback form's target and a fixed share page over HTTP. Open
 * does the work that can fail at start, loading the configuration into memory and opening the
 * feedback table, so a returned object is ready for Register. A posted report passes through
 * CheckReport, which validates it and fills the entry that is then stored.
 */
#include "apps/dunesprint-web/ShellEndpoints.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <regex>

namespace webservice {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxConfigBytes = 8u * 1024u * 1024u;
constexpr std::size_t kMaxMessageBytes = 4000;

void ReplyJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// `name` is a string member of `object`; its text into `out`.
bool Text(const Json& object, const char* name, std::string& out, std::string& why) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        why = std::string("\"") + name + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Equal size plus the presence of each name rules out extra members, provided the names listed are
// distinct.
bool ExactMembers(const Json& object, std::initializer_list<const char*> names, std::string& why) {
    if (object.size() != names.size()) {
        why = "unexpected or missing members";
        return false;
    }
    for (const char* name : names) {
        if (!object.contains(name)) {
            why = std::string("missing \"") + name + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<ShellEndpoints> ShellEndpoints::Open(const std::string& configPath, const std::string& databasePath,
                                                     std::string& error) {
    std::unique_ptr<ShellEndpoints> endpoints(new ShellEndpoints());
    if (!configPath.empty()) {
        std::ifstream in(configPath, std::ios::binary);
        if (!in) {
            error = "config: cannot read " + configPath;
            return nullptr;
        }
        // One byte more than the cap is requested, so an oversized file shows itself at 8388609
        // bytes without being read to its end.
        std::string text(kMaxConfigBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxConfigBytes) {
            error = "config: " + configPath + " is larger than 8 MiB";
            return nullptr;
        }
        // Set only when a path was given; an empty file still counts as a configuration and is
        // served as such.
        endpoints->_config = std::move(text);
    }
    std::string why;
    endpoints->_feedback = FeedbackStore::Open(databasePath, why);
    if (!endpoints->_feedback) {
        error = "feedback database: " + why;
        return nullptr;
    }
    return endpoints;
}

// Checks run from the outer object inwards and stop at the first failure. The entry may be partly
// filled by then, so use it only when nullopt is returned.
std::optional<std::string> ShellEndpoints::CheckReport(std::string_view body, FeedbackEntry& entry) {
    // With exceptions off, bad input comes back as a discarded value.
    Json report = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (report.is_discarded()) return "body is not JSON";
    if (!report.is_object()) return "body is not a JSON object";
    std::string why;
    if (!ExactMembers(report, {"PN_Token", "app_name", "app_version", "country", "device_type", "info", "message",
                               "os_version", "user_id", "user_ip", "type"},
                      why))
        return why;
    std::string text;
    for (const char* name : {"PN_Token", "app_name", "app_version", "country", "device_type", "os_version", "user_id", "user_ip"})
        if (!Text(report, name, text, why)) return why;
    const Json& info = report["info"];
    // ExactMembers is skipped for a non-object, so an empty `why` tells that case from wrong
    // members.
    if (!info.is_object() || !ExactMembers(info, {"countryCode", "user_id", "storage"}, why))
        return why.empty() ? "\"info\" must be an object" : "info: " + why;
    if (!Text(info, "countryCode", text, why) || !Text(info, "user_id", text, why)) return "info: " + why;
    const Json& storage = info["storage"];
    if (!storage.is_object() || !ExactMembers(storage, {"freeDiskSpace", "totalDiskSpace", "usedDiskSpace"}, why))
        return why.empty() ? "\"info.storage\" must be an object" : "info.storage: " + why;
    // "-1 GB" and "120 GB" match; "1.5 GB" and "120GB" do not. Being static, the pattern is
    // compiled once.
    static const std::regex kGigabytes("-?[0-9]{1,19} GB");
    for (const char* name : {"freeDiskSpace", "totalDiskSpace", "usedDiskSpace"}) {
        if (!Text(storage, name, text, why)) return "info.storage: " + why;
        if (!std::regex_match(text, kGigabytes)) return std::string("info.storage.") + name + " must read \"N GB\"";
    }
    if (!Text(report, "type", entry.type, why)) return why;
    if (entry.type != "problem" && entry.type != "suggestion") return "\"type\" must be \"problem\" or \"suggestion\"";
    if (!Text(report, "message", entry.message, why)) return why;
    if (entry.message.empty()) return "\"message\" is empty";
    // Counts bytes, not characters: Arabic letters take two bytes each in UTF-8, so about 2000 of
    // them fit.
    if (entry.message.size() > kMaxMessageBytes) return "\"message\" is too long";
    // Written out again from the parsed value, which drops the sender's spacing but keeps the
    // member order.
    entry.report = report.dump(-1, ' ', false, Json::error_handler_t::replace);
    return std::nullopt;
}

// The handlers capture `this`, so the object must outlive the server's last request.
void ShellEndpoints::Register(httplib::Server& server) {
    // The name in the path only has to match the pattern; whichever is asked for, the same loaded
    // text is returned.
    server.Get(R"(/configs/([A-Za-z0-9._-]+))", [this](const httplib::Request&, httplib::Response& res) {
        if (!_config) return ReplyJson(res, 404, Json{{"status", "error"}, {"message", "no configuration"}});
        res.status = 200;
        res.set_content(*_config, "application/json");
    });
    server.Post("/v2/api/save_feedback_json", [this](const httplib::Request& req, httplib::Response& res) {
        FeedbackEntry entry;
        // A refused report answers 400 with the reason, while a failed insert answers 500, so the
        // sender can tell its own mistake from a storage failure.
        if (auto why = CheckReport(req.body, entry)) return ReplyJson(res, 400, Json{{"status", "error"}, {"message", *why}});
        if (!_feedback->Add(entry)) return ReplyJson(res, 500, Json{{"status", "error"}, {"message", "not stored"}});
        ReplyJson(res, 200, Json{{"status", "success"}});
    });
    server.Get("/share", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content("<!doctype html><html lang=\"ar\"><meta charset=\"utf-8\"><title>Dunesprint</title>"
                        "<h1>Dunesprint</h1><p>حمل اللعبة وورّينا مهاراتك في التفحيط!</p></html>",
                        "text/html; charset=utf-8");
    });
}

} // namespace webservice
