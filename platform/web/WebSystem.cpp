#include "platform/web/WebSystem.h"

#include "platform/web/WebClient.h"

namespace web {

WebSystem::WebSystem() : _client(WebClient::Default()) {}

void WebSystem::OnInput() { _client.Poll(); }

} // namespace web
