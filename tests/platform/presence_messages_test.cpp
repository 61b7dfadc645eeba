// The JSON texts sent to the local Discord client.
#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

#include "platform/presence_messages.h"

namespace
{

constexpr size_t BufferSize = 16 * 1024;

template <typename Write>
std::string Written(Write write)
{
	std::string buffer(BufferSize, '\0');
	const size_t length = write(buffer.data(), buffer.size());
	buffer.resize(length);
	return buffer;
}

std::string Presence(const DiscordRichPresence* presence, int nonce = 5, int processId = 42)
{
	return Written([&](char* buffer, size_t size) { return JsonWriteRichPresenceObj(buffer, size, nonce, processId, presence); });
}

TEST(PresenceMessages, ClearingPresenceHasNoActivity)
{
	EXPECT_EQ(Presence(nullptr), R"({"nonce":"5","cmd":"SET_ACTIVITY","args":{"pid":42}})");
}

TEST(PresenceMessages, ActivityWritesOnlyTheMembersThatHoldSomething)
{
	DiscordRichPresence presence{};
	presence.state = "Playing";
	presence.details = "";
	presence.startTimestamp = 1700000000;
	presence.largeImageKey = "game-image";
	EXPECT_EQ(Presence(&presence), R"({"nonce":"5","cmd":"SET_ACTIVITY","args":{"pid":42,"activity":{"state":"Playing",)"
								   R"("timestamps":{"start":1700000000},"assets":{"large_image":"game-image"},"instance":false}}})");
}

TEST(PresenceMessages, FullActivityKeepsItsMemberOrder)
{
	DiscordRichPresence presence{};
	presence.state = "s";
	presence.details = "d";
	presence.startTimestamp = 1;
	presence.endTimestamp = 5000000000;
	presence.largeImageKey = "li";
	presence.largeImageText = "lt";
	presence.smallImageKey = "si";
	presence.smallImageText = "st";
	presence.partyId = "p";
	presence.partySize = 2;
	presence.partyMax = 4;
	presence.partyPrivacy = 1;
	presence.matchSecret = "m";
	presence.joinSecret = "j";
	presence.spectateSecret = "w";
	presence.instance = 1;
	EXPECT_EQ(Presence(&presence, -3, 7),
		R"({"nonce":"-3","cmd":"SET_ACTIVITY","args":{"pid":7,"activity":{"state":"s","details":"d",)"
		R"("timestamps":{"start":1,"end":5000000000},)"
		R"("assets":{"large_image":"li","large_text":"lt","small_image":"si","small_text":"st"},)"
		R"("party":{"id":"p","size":[2,4],"privacy":1},"secrets":{"match":"m","join":"j","spectate":"w"},"instance":true}}})");
}

TEST(PresenceMessages, PartySizeNeedsBothNumbers)
{
	struct Case
	{
		int size, max;
		const char* party;
	};
	for (const Case& c : {Case{2, 0, R"("party":{},)"}, Case{0, 3, R"("party":{},)"}, Case{2, 3, R"("party":{"size":[2,3]},)"}})
	{
		DiscordRichPresence presence{};
		presence.partySize = c.size;
		presence.partyMax = c.max;
		const std::string text = Presence(&presence);
		EXPECT_NE(text.find(c.party), std::string::npos) << text;
	}
}

TEST(PresenceMessages, StatusTextIsEscaped)
{
	DiscordRichPresence presence{};
	presence.details = "a\"b\\c\n\x01";
	const std::string text = Presence(&presence);
	EXPECT_NE(text.find(R"("details":"a\"b\\c\n\u0001")"), std::string::npos) << text;
	rapidjson::Document document;
	document.Parse(text.c_str(), text.size());
	ASSERT_TRUE(document.IsObject());
	EXPECT_STREQ(document["args"]["activity"]["details"].GetString(), "a\"b\\c\n\x01");
}

TEST(PresenceMessages, HandshakeSubscriptionsAndJoinReplies)
{
	EXPECT_EQ(Written([](char* b, size_t s) { return JsonWriteHandshakeObj(b, s, 1, "123456789012345678"); }),
		R"({"v":1,"client_id":"123456789012345678"})");
	EXPECT_EQ(Written([](char* b, size_t s) { return JsonWriteSubscribeCommand(b, s, 0, "ACTIVITY_JOIN"); }),
		R"({"nonce":"0","cmd":"SUBSCRIBE","evt":"ACTIVITY_JOIN"})");
	EXPECT_EQ(Written([](char* b, size_t s) { return JsonWriteUnsubscribeCommand(b, s, 12, "ACTIVITY_SPECTATE"); }),
		R"({"nonce":"12","cmd":"UNSUBSCRIBE","evt":"ACTIVITY_SPECTATE"})");
	EXPECT_EQ(Written([](char* b, size_t s) { return JsonWriteJoinReply(b, s, "777", 0, 9); }),
		R"({"cmd":"CLOSE_ACTIVITY_JOIN_REQUEST","args":{"user_id":"777"},"nonce":"9"})");
	EXPECT_EQ(Written([](char* b, size_t s) { return JsonWriteJoinReply(b, s, "777", 2, 9); }),
		R"({"cmd":"CLOSE_ACTIVITY_JOIN_REQUEST","args":{"user_id":"777"},"nonce":"9"})");
	EXPECT_EQ(Written([](char* b, size_t s) { return JsonWriteJoinReply(b, s, "777", 1, -2147483647 - 1); }),
		R"({"cmd":"SEND_ACTIVITY_JOIN_INVITE","args":{"user_id":"777"},"nonce":"-2147483648"})");
}

// A cut text would be malformed JSON: a text that does not fit is refused as
// a whole, and nothing is stored past the buffer.
TEST(PresenceMessages, TextThatDoesNotFitIsRefused)
{
	const std::string full = Written([](char* b, size_t s) { return JsonWriteHandshakeObj(b, s, 1, "42"); });
	ASSERT_EQ(full.size(), 24u);

	std::string buffer(full.size() + 8, '#');
	EXPECT_EQ(JsonWriteHandshakeObj(buffer.data(), full.size(), 1, "42"), full.size());
	EXPECT_EQ(JsonWriteHandshakeObj(buffer.data(), full.size() - 1, 1, "42"), 0u);
	EXPECT_EQ(buffer.substr(full.size()), std::string(8, '#'));
	EXPECT_EQ(JsonWriteHandshakeObj(buffer.data(), 0, 1, "42"), 0u);

	const std::string longDetails(20000, 'x');
	DiscordRichPresence presence{};
	presence.details = longDetails.c_str();
	EXPECT_EQ(Presence(&presence), "");
}

}
