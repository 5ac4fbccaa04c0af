/*
 * Writes the client's ping into the text component on a repeating timer.
 */
#include "online/SK_LatencyText.h"

#include "platform/engine/GameObject.h"
#include "platform/net/Network.h"

void SK_LatencyText::OnStarted() {
    _text = GetComponent<ui::Text>();
    if (_text) _text->SetText("");
    // The first update comes after a second, so the text is cleared above to show nothing until
    // then.
    InvokeRepeating("UpdateText", 1.0f, 1.0f, [this] { UpdateText(); });
}

void SK_LatencyText::UpdateText() {
    ui::Text* text = _text.Get();
    if (!text) return;
    const net::Client& client = net::Network::Client();
    if (!client.IsConnected() || !client.InRoom()) text->SetText("");
    else text->SetText(std::to_string(client.PingMilliseconds()) + " Ms");
}
