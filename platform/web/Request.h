#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace web {

enum class Method { Get, Post };

struct Header {
    std::string name;
    std::string value;  // may be empty: the header is then sent with an empty value
};

// One web request. The body is sent raw (POST only); the response is buffered whole in memory.
struct Request {
    std::string url;
    Method method = Method::Get;
    std::vector<Header> headers;  // sent in this order
    std::string body;
    // Whole transfer, connect included; 0 = no limit.
    double timeoutSeconds = 30.0;
    // Redirects followed, only to the scheme of `url`; 0 follows none.
    int maxRedirects = 5;
    // A larger response fails with a data-processing error instead of filling memory, and the log
    // says it was cut.
    std::size_t maxResponseBytes = 16u * 1024u * 1024u;
    // Decode the body as an image (PNG or JPEG) when it arrives.
    bool decodeImage = false;

    static Request Get(std::string url);
    static Request Post(std::string url, std::string body);

    // Replaces a header of the same name (case-insensitive), or appends it.
    Request& SetHeader(std::string name, std::string value);
    // Null when absent.
    const Header* FindHeader(std::string_view name) const;
};

} // namespace web
