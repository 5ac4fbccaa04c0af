/*
 * Ties one web client to the frame loop and to this object's lifetime.
 */
#include "platform/web/WebSystem.h"

#include "platform/web/WebClient.h"

namespace web {

WebSystem::WebSystem() : _client(WebClient::Default()) {}

WebSystem::~WebSystem() { _client.CancelAll(); }

void WebSystem::OnInput() { _client.Poll(); }

} // namespace web
