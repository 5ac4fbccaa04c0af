/*
 * Checks the invite link as plain text, with no engine: building it from room, password and
 * player, parsing it back, wrapping it in a share page address and reducing it to a form fit for
 * the log. Parse gives either the three values or a fixed reason, and the tests run tables of
 * links against both outcomes. Build and Parse must stay exact inverses, since one player's app
 * writes the link and another's reads it.
 */
#include "online/InviteLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Orvanta::InviteLink;

TEST(InviteLink, ValuesComeBackAsTheyWereWhateverTheyHold) {
    struct Case { std::string room, pass, player; };
    // Values that would break a query if written raw: & and = split it, # starts a fragment, % and
    // + have a meaning in form escaping. Text that looks like a placeholder must come back as
    // ordinary text.
    const Case cases[] = {
        {"Room 5", "", "Driver7"},
        {"a&pass=x", "abc123", "p=q&r"},
        {"##PLAYER_NAME##", "##ROOM_PASS##", "##ROOM_NAME##"},
        {"100%+", "%zz", "+ +"},
        {"غرفة", "pass word", "سائق"},
        {"🚗 drift", "x#y", "Ünïcødé"},
        {"-._~", "?/:", "a\"b'c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        std::string link = InviteLink::Build(c.room, c.pass, c.player);
        auto parsed = InviteLink::Parse(link);
        ASSERT_TRUE(parsed) << link << ": " << parsed.error();
        EXPECT_EQ(parsed->room, c.room);
        EXPECT_EQ(parsed->password, c.pass);
        EXPECT_EQ(parsed->player, c.player);
        // The share page carries the whole link, escaped once more.
        std::string share = InviteLink::SharePageUrl("https://api.example/share", link);
        ASSERT_EQ(share.rfind("https://api.example/share?link=", 0), 0u);
        // The link's own equals signs are escaped here, so the first one in the address is the one
        // after "link". A space in the room is escaped twice, from "Room 5" to "Room+5" to
        // "Room%2B5", and one unescape must give back the link, not the room.
        auto back = InviteLink::FormUnescape(share.substr(share.find('=') + 1));
        ASSERT_TRUE(back);
        EXPECT_EQ(back.value(), link);
    }
}

TEST(InviteLink, BuildsTheTemplateWithFormEscapedValues) {
    EXPECT_EQ(InviteLink::Build("Room 5", "", "Driver7"), "dunesprintorvan://join?room=Room+5&pass=&player=Driver7");
    // A literal plus becomes %2B because a bare plus already stands for a space.
    EXPECT_EQ(InviteLink::Build("a&b", "1+1", "#"), "dunesprintorvan://join?room=a%26b&pass=1%2B1&player=%23");
}

TEST(InviteLink, ReadsTheExampleLink) {
    auto parsed = InviteLink::Parse("dunesprintorvan://join?room=Room+5&pass=&player=Driver7");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->room, "Room 5");
    EXPECT_EQ(parsed->password, "");
    EXPECT_EQ(parsed->player, "Driver7");
}

TEST(InviteLink, ReadsWhatTheSystemMayAddAroundALink) {
    struct Case { const char* link; const char* room; const char* pass; };
    // A missing pass reads the same as an empty one, while room and player are required.
    const Case cases[] = {
        {"DunesprintOrvan://JOIN?room=R&pass=p&player=P", "R", "p"},  // scheme and host in any case
        {"dunesprintorvan://join/?room=R&player=P", "R", ""},         // a slash before the query, no pass
        {"dunesprintorvan://join?room=R&player=P#top", "R", ""},      // a fragment
        {"dunesprintorvan://join?room=R&room=S&pass=a&pass=b&player=P", "R", "a"},  // first of a repeated key
        {"dunesprintorvan://join?utm=x&&room=R&player=P&extra", "R", ""},          // other keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        auto parsed = InviteLink::Parse(c.link);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_EQ(parsed->room, c.room);
        EXPECT_EQ(parsed->password, c.pass);
    }
}

TEST(InviteLink, RefusesWhatIsNotAnInvite) {
    // Each is one byte over its limit. Limits count bytes, not letters: 64 bytes hold only 32
    // Arabic letters of two bytes each.
    const std::string longRoom(InviteLink::kMaxRoomBytes + 1, 'r');
    const std::string longPlayer(InviteLink::kMaxPlayerBytes + 1, 'p');
    const std::string longPass(InviteLink::kMaxPasswordBytes + 1, 's');
    struct Case { std::string link; std::string reason; };
    // One fault per link, so the reason is unambiguous. A bad escape refuses the link even in a
    // key nobody reads (p%zzss). %C3%28 opens a two-byte character that never continues, and
    // %ED%A0%80 encodes a surrogate, which UTF-8 forbids. The last link has a good room and player
    // and fails on its total length alone.
    const Case cases[] = {
        {"", "not an absolute link"},
        {"join?room=R&player=P", "not an absolute link"},
        {"https://join?room=R&player=P", "another scheme"},
        {"dunesprint://join?room=R&player=P", "another scheme"},
        {"dunesprintorvan://play?room=R&player=P", "not a join link"},
        {"dunesprintorvan://join", "no query"},
        {"dunesprintorvan://join?pass=x&player=P", "no room"},
        {"dunesprintorvan://join?room=&player=P", "no room"},
        {"dunesprintorvan://join?room=R&pass=x", "no player"},
        {"dunesprintorvan://join?room=R&player=", "no player"},
        {"dunesprintorvan://join?room=R%zz&player=P", "a bad escape"},
        {"dunesprintorvan://join?room=R&player=P%", "a bad escape"},
        {"dunesprintorvan://join?room=R&player=P%4", "a bad escape"},
        {"dunesprintorvan://join?room=R&p%zzss=1&player=P", "a bad escape"},
        {"dunesprintorvan://join?room=%C3%28&player=P", "room is not UTF-8 text"},
        {"dunesprintorvan://join?room=R&player=%ED%A0%80", "player is not UTF-8 text"},
        {"dunesprintorvan://join?room=R%0A&player=P", "room holds control characters"},
        {"dunesprintorvan://join?room=" + longRoom + "&player=P", "room longer than 64 bytes"},
        {"dunesprintorvan://join?room=R&player=" + longPlayer, "player longer than 32 bytes"},
        {"dunesprintorvan://join?room=R&pass=" + longPass + "&player=P", "pass longer than 64 bytes"},
        {"dunesprintorvan://join?room=R&player=P&x=" + std::string(100000, 'x'), "longer than 2048 bytes"},
    };
    for (const Case& c : cases) {
        // Cuts the trace to 80 characters, as one link runs past 100000.
        SCOPED_TRACE(c.link.substr(0, 80));
        auto parsed = InviteLink::Parse(c.link);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.reason);
    }
}

TEST(InviteLink, LogFormNeverShowsThePassword) {
    struct Case { std::string link; std::string shown; };
    // In a join link that can be read, the value of each pass is blanked and the rest stays as
    // written, even where the key is spelled p%61ss, which unescapes to pass. With another scheme,
    // a bad escape or too great a length, the whole query is withheld, since the password can't be
    // located with certainty. Text without a query is shown as it is.
    const Case cases[] = {
        {"dunesprintorvan://join?room=Room+5&pass=s3cret&player=Driver7", "dunesprintorvan://join?room=Room+5&pass=&player=Driver7"},
        {"dunesprintorvan://join?room=R&pass=s3cret&pass=s3cret&player=P", "dunesprintorvan://join?room=R&pass=&pass=&player=P"},
        {"dunesprintorvan://join?room=R&p%61ss=s3cret&player=P", "dunesprintorvan://join?room=R&p%61ss=&player=P"},
        {"dunesprintorvan://join?room=R&player=P", "dunesprintorvan://join?room=R&player=P"},
        {"https://join?room=R&pass=s3cret&player=P", "https://join?(query not shown)"},
        {"dunesprintorvan://join?room=R&pass=s3cret%zz&player=P", "dunesprintorvan://join?(query not shown)"},
        {"dunesprintorvan://join?pass=s3cret&x=" + std::string(3000, 'x'), "dunesprintorvan://join?(query not shown)"},
        {"no link at all", "no link at all"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.substr(0, 80));
        EXPECT_EQ(InviteLink::ForLog(c.link), c.shown);
    }
}

} // namespace
