/*
 * Builds a request and keeps header names unique, as long as headers are added through SetHeader.
 * Both lookups scan the list in order and ignore case.
 */
#include "platform/web/Request.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace web {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    // tolower is undefined for a negative char, hence the casts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

Request Request::Get(std::string url) {
    Request request;
    request.url = std::move(url);
    return request;
}

Request Request::Post(std::string url, std::string body) {
    Request request;
    request.url = std::move(url);
    request.method = Method::Post;
    request.body = std::move(body);
    return request;
}

Request& Request::SetHeader(std::string name, std::string value) {
    for (auto& header : headers) {
        if (SameName(header.name, name)) {
            // The first spelling of the name and its place in the list stay.
            header.value = std::move(value);
            return *this;
        }
    }
    headers.push_back({std::move(name), std::move(value)});
    return *this;
}

const Header* Request::FindHeader(std::string_view name) const {
    for (const auto& header : headers) {
        // Points into the vector, so a later SetHeader that appends may invalidate it.
        if (SameName(header.name, name)) return &header;
    }
    return nullptr;
}

} // namespace web
