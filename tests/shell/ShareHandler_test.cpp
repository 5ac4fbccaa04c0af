/*
 * Scripts the share sheet's answer, calls Share once and checks the request that arrived and the
 * log line written for the answer.
 */
#include "shell/ShareHandler.h"

#include "platform/engine/GameObject.h"
#include "platform/services/ShareSheet.h"
#include "shell/WebServiceClient.h"
#include "tests/shell/ShellTest.h"

#include <string>

namespace {

class ShareHandlerTest : public shell_tests::ShellTest {};

TEST_F(ShareHandlerTest, ShareOpensTheSheetWithTheInvitationAndLogsTheAnswer) {
    // The default sheet is shared by the whole process, so old requests are cleared first; the
    // answer has to be scripted before Share asks for it.
    services::ShareSheet::Default().Reset();
    services::ShareSheet::Default().ScriptResult("Completed", "Messages");
    Orvanta::WebServiceClient::SetBaseUrl("https://api.dunesprint.example");
    engine::GameObject::Create("Share").AddComponent<Orvanta::ShareHandler>().Share();
    Frames(1);
    const auto& requests = services::ShareSheet::Default().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].subject, "Dunesprint");
    EXPECT_EQ(requests[0].url, "https://api.dunesprint.example/share");
    // An rfind limited to position 0 is a test for the opening words; whatever stands between them
    // and the next piece is not checked.
    EXPECT_EQ(requests[0].text.rfind("يلا يا ", 0), 0u);
    EXPECT_NE(requests[0].text.find(" لا تفوتك المتعة! حمل لعبة الحين وورّينا مهاراتك في التفحيط!"), std::string::npos);
    EXPECT_TRUE(log.Contains("Share result: Completed, selected app: Messages"));
}

} // namespace
