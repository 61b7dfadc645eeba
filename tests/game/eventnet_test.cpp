// Network events and commands: the bytes the senders write, the network
// buffer and its saved form, delivery of received commands to the handlers,
// the reads of a command, and the refusal of commands that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility/engine_errors.h"
#include "events_support.h"
#include "objects/serializer.h"

extern VMNativeFunction* DEventHandler_SendNetworkEvent_VMPtr;
extern VMNativeFunction* DEventHandler_SendNetworkCommand_VMPtr;
extern VMNativeFunction* DEventHandler_SendNetworkBuffer_VMPtr;
extern VMNativeFunction* FNetworkCommand_ReadStringArray_VMPtr;
extern VMNativeFunction* FNetworkCommand_ReadIntArray_VMPtr;
extern VMNativeFunction* DNetworkBuffer_AddMapUnit_VMPtr;
extern VMNativeFunction* DNetworkBuffer_AddAngle_VMPtr;
extern VMNativeFunction* DNetworkBuffer_AddInt8_VMPtr;

namespace eventstest
{
namespace
{

// A script argument list as the compiler passes it to a variadic native:
// the leading fixed arguments, the variadic values, then the register types
// of every position.
struct ScriptArguments
{
	std::vector<VMValue> values;
	std::vector<uint8_t> types;
	std::vector<FString> strings;

	ScriptArguments& Int(int value)
	{
		values.emplace_back(value);
		types.push_back(REGT_INT);
		return *this;
	}
	ScriptArguments& Float(double value)
	{
		values.emplace_back(value);
		types.push_back(REGT_FLOAT);
		return *this;
	}
	ScriptArguments& String(const char* text)
	{
		strings.reserve(16);
		strings.emplace_back(text);
		values.emplace_back(&strings.back());
		types.push_back(REGT_STRING);
		return *this;
	}
	// Calls the native with the register-type list appended.
	int Call(VMNativeFunction* native)
	{
		std::vector<VMValue> params = values;
		params.emplace_back(static_cast<void*>(types.data()));
		int result = -1;
		VMReturn ret(&result);
		VMCall(native, params.data(), int(params.size()), &ret, 1);
		return result;
	}
};

std::string AbortMessage(const std::function<void()>& action)
{
	try
	{
		action();
	}
	catch (const CVMAbortException& error)
	{
		ClearGlobalVMStack();
		return error.GetMessage();
	}
	return "(no abort)";
}

using NetSending = EventWorld;

TEST_F(NetSending, EventAndCommandBytes)
{
	EXPECT_TRUE(staticEventManager.SendNetworkEvent("ping", 1, 2, 3, false));
	const std::vector<uint8_t> event = { 70, 'p', 'i', 'n', 'g', 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0 };
	EXPECT_EQ(Written(), event);

	Net_NewMakeTic();
	InitImports();
	ScriptArguments list;
	list.Int(FName("cmd").GetIndex()).Int(NET_INT).Int(1000).Int(NET_STRING).String("hi").Int(NET_END);
	EXPECT_EQ(list.Call(DEventHandler_SendNetworkCommand_VMPtr), 1);
	const std::vector<uint8_t> command = { 74, 'c', 'm', 'd', 0, 0, 7, 0, 0, 3, 0xE8, 'h', 'i', 0 };
	EXPECT_EQ(Written(), command);
}

TEST_F(NetSending, NothingIsWrittenOutsideALevel)
{
	gamestate = GS_DEMOSCREEN;
	InitImports();
	DNetworkBuffer* buffer = Create<DNetworkBuffer>();
	buffer->AddInt(5);
	EXPECT_FALSE(staticEventManager.SendNetworkEvent("a", 0, 0, 0, false));
	EXPECT_FALSE(staticEventManager.SendNetworkBuffer("a", buffer));
	ScriptArguments list;
	list.Int(FName("a").GetIndex()).Int(NET_INT).Int(1);
	EXPECT_EQ(list.Call(DEventHandler_SendNetworkCommand_VMPtr), 0);
	FString name = "a";
	VMValue args[4] = { VMValue(&name), VMValue(1), VMValue(2), VMValue(3) };
	int sent = -1;
	VMReturn ret(&sent);
	VMCall(DEventHandler_SendNetworkEvent_VMPtr, args, 4, &ret, 1);
	EXPECT_EQ(sent, 0);
	EXPECT_TRUE(Written().empty());

	// The title level counts as a level.
	gamestate = GS_TITLELEVEL;
	EXPECT_TRUE(staticEventManager.SendNetworkEvent("a", 0, 0, 0, false));
}

TEST_F(NetSending, WrongArgumentKindsAbortBeforeAnythingIsWritten)
{
	InitImports();
	struct Case
	{
		const char* what;
		ScriptArguments list;
		const char* message;
	};
	std::vector<Case> cases;
	cases.push_back({ "a string where a type code stands", {}, "int expected" });
	cases.back().list.Int(FName("c").GetIndex()).String("oops");
	cases.push_back({ "a number where a string stands", {}, "string expected" });
	cases.back().list.Int(FName("c").GetIndex()).Int(NET_STRING).Int(4);
	for (Case& c : cases)
	{
		Net_NewMakeTic();
		const std::string message = AbortMessage([&] { c.list.Call(DEventHandler_SendNetworkCommand_VMPtr); });
		EXPECT_EQ(message,
			std::string("VM execution aborted: Invalid parameter in network command function, ") + c.message)
			<< c.what;
		EXPECT_TRUE(Written().empty()) << c.what;
	}
}

TEST_F(NetSending, OversizedPayloadsAreRefused)
{
	InitImports();
	const std::string longest(32766, 'x'); // with its terminator exactly 32767 bytes
	const std::string tooLong(40000, 'x');

	DNetworkBuffer* fits = Create<DNetworkBuffer>();
	fits->AddString(longest.c_str());
	EXPECT_TRUE(staticEventManager.SendNetworkBuffer("big", fits));
	const std::vector<uint8_t> written = Written();
	ASSERT_EQ(written.size(), 1u + 4u + 2u + 32767u);
	EXPECT_EQ(written[5], 0x7F);
	EXPECT_EQ(written[6], 0xFF);

	Net_NewMakeTic();
	DNetworkBuffer* big = Create<DNetworkBuffer>();
	big->AddString(tooLong.c_str());
	EXPECT_FALSE(staticEventManager.SendNetworkBuffer("big", big));
	EXPECT_EQ(AbortMessage([&] {
		VMValue args[2] = { VMValue(FName("big").GetIndex()), VMValue(static_cast<DObject*>(big)) };
		VMCall(DEventHandler_SendNetworkBuffer_VMPtr, args, 2, nullptr, 0);
	}),
		"VM execution aborted: network command too large");

	ScriptArguments list;
	list.Int(FName("big").GetIndex()).Int(NET_STRING).String(tooLong.c_str());
	EXPECT_EQ(AbortMessage([&] { list.Call(DEventHandler_SendNetworkCommand_VMPtr); }),
		"VM execution aborted: network command too large");
	std::vector<VMValue> params(list.values);
	params.emplace_back(static_cast<void*>(list.types.data()));
	VMVa_List args { params.data() + 1, 0, int(params.size()) - 2, list.types.data() + 1 };
	EXPECT_FALSE(staticEventManager.SendNetworkCommand("big", args));
	EXPECT_TRUE(Written().empty());
}

TEST_F(NetSending, TheSizeFieldCountsTheBytesWritten)
{
	// A string with a NUL inside travels up to the NUL.
	const FString cut("ab\0cd", 5);
	DNetworkBuffer* buffer = Create<DNetworkBuffer>();
	buffer->AddString(cut);
	buffer->AddInt16(1);
	EXPECT_EQ(buffer->ByteSize, 5);
	EXPECT_TRUE(staticEventManager.SendNetworkBuffer("n", buffer));
	const std::vector<uint8_t> fromBuffer = Written();
	const std::vector<uint8_t> expected = { 74, 'n', 0, 0, 5, 'a', 'b', 0, 0, 1 };
	EXPECT_EQ(fromBuffer, expected);

	Net_NewMakeTic();
	InitImports();
	ScriptArguments list;
	list.Int(FName("n").GetIndex()).Int(NET_STRING).String("").Int(NET_INT16).Int(1);
	list.strings.back() = cut;
	EXPECT_EQ(list.Call(DEventHandler_SendNetworkCommand_VMPtr), 1);
	EXPECT_EQ(Written(), expected);
}

// ---------------------------------------------------------------------------

using NetReceiving = EventWorld;

TEST_F(NetReceiving, ANetEventReachesNetworkProcessWithTheSender)
{
	PClass* cls = HandlerClass("NetListener", true, { { EventScript::NetworkProcess, 1 } });
	primary.localEventManager.RegisterHandler(New(cls));
	std::vector<FConsoleEvent> seen;
	OnCall = [&](const Call& call) {
		seen.push_back(*static_cast<FConsoleEvent*>(call.Record));
		return 0;
	};
	staticEventManager.SendNetworkEvent("hello", 4, -5, 6, true);
	std::vector<uint8_t> tic = Written();
	Net_RunCommands(tic.data(), tic.size(), 2);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].Player, 2);
	EXPECT_STREQ(seen[0].Name.GetChars(), "hello");
	EXPECT_EQ(std::vector<int>(seen[0].Args, seen[0].Args + 3), (std::vector<int> { 4, -5, 6 }));
	EXPECT_TRUE(seen[0].IsManual);
}

TEST_F(NetReceiving, ABufferIsReadBackByEveryHandlerFromTheStart)
{
	PClass* cls = HandlerClass("CommandListener", true, { { EventScript::NetworkCommandProcess, 1 } });
	primary.localEventManager.RegisterHandler(New(cls, 0));
	primary.localEventManager.RegisterHandler(New(cls, 1));
	struct Read
	{
		int player;
		std::string command;
		int int8, int16;
		double real;
		bool end;
	};
	std::vector<Read> reads;
	OnCall = [&](const Call& call) {
		auto* command = static_cast<FNetworkCommand*>(call.Record);
		Read read { command->Player, command->Command.GetChars(), command->ReadInt8(), command->ReadInt16(),
			command->ReadFloat(), command->EndOfStream() };
		reads.push_back(read);
		return 0;
	};
	DNetworkBuffer* buffer = Create<DNetworkBuffer>();
	buffer->AddInt8(-1);
	buffer->AddInt16(300);
	buffer->AddFloat(0.5);
	EXPECT_EQ(buffer->ByteSize, 7);
	EXPECT_TRUE(staticEventManager.SendNetworkBuffer("sync", buffer));
	EXPECT_EQ(buffer->Values.Size(), 3u) << "sending leaves the buffer as it was";
	std::vector<uint8_t> tic = Written();
	Net_RunCommands(tic.data(), tic.size(), 3);
	ASSERT_EQ(reads.size(), 2u);
	for (const Read& read : reads)
	{
		EXPECT_EQ(read.player, 3);
		EXPECT_EQ(read.command, "sync");
		EXPECT_EQ(read.int8, 255);
		EXPECT_EQ(read.int16, 300);
		EXPECT_EQ(read.real, 0.5);
		EXPECT_TRUE(read.end);
	}
}

TEST_F(NetReceiving, CommandsThatDoNotFitTheTicAreDropped)
{
	PClass* cls = HandlerClass("Hostile", true,
		{ { EventScript::NetworkCommandProcess, 1 }, { EventScript::NetworkProcess, 2 } });
	primary.localEventManager.RegisterHandler(New(cls));
	struct Case
	{
		const char* what;
		std::vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ "a negative size", { 74, 'c', 0, 0x80, 0x00, 1, 2, 3 } },
		{ "a size beyond the tic", { 74, 'c', 0, 0x00, 0x10, 1, 2, 3 } },
		{ "a size cut short", { 74, 'c', 0, 0x00 } },
		{ "a name without its end", { 74, 'c', 'm' } },
		{ "an event cut short", { 70, 'e', 0, 3, 0, 0, 0, 1, 0, 0 } },
		{ "an event without its manual byte", { 70, 'e', 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3 } },
	};
	for (const Case& c : cases)
	{
		// Exactly sized, so that any read past the data is caught.
		std::unique_ptr<uint8_t[]> tic(new uint8_t[c.bytes.size()]);
		memcpy(tic.get(), c.bytes.data(), c.bytes.size());
		PrintCapture capture;
		Net_RunCommands(tic.get(), c.bytes.size(), 1);
		EXPECT_TRUE(Calls.empty()) << c.what;
		EXPECT_NE(capture.Text().find("Dropped network command"), std::string::npos) << c.what;
	}

	// An unknown code ends the tic with an error: its length is unknown, so
	// nothing after it can be found.
	const uint8_t unknown[] = { 99, 1, 2 };
	EXPECT_THROW(Net_RunCommands(unknown, sizeof(unknown), 1), CRecoverableError);
	EXPECT_TRUE(Calls.empty());

	// A good command before a damaged one still runs.
	std::vector<uint8_t> tic = { 74, 'o', 'k', 0, 0, 1, 9, 74, 'c', 0, 0x7F };
	PrintCapture capture;
	Net_RunCommands(tic.data(), tic.size(), 1);
	EXPECT_EQ(Tags(), (std::vector<int> { 1 }));
}

// ---------------------------------------------------------------------------

using NetCommandReads = EventWorld;

FNetworkCommand Received(std::vector<uint8_t> payload)
{
	return FNetworkCommand(0, FName("test"), payload.data(), payload.size());
}

TEST_F(NetCommandReads, ShortDataGivesWhatRemainsThenZeroes)
{
	FNetworkCommand half = Received({ 0x3F, 0x80 });
	EXPECT_EQ(half.ReadFloat(), 1.0);
	EXPECT_EQ(half.ReadInt(), 0);
	EXPECT_TRUE(half.EndOfStream());
	EXPECT_EQ(half.ReadDouble(), 0.0);
	EXPECT_STREQ(half.ReadString().GetChars(), "");
	EXPECT_EQ(half.ReadName(), NAME_None);

	FNetworkCommand oneByte = Received({ 0x12, 0x34, 0x56 });
	EXPECT_EQ(oneByte.ReadInt16(), 0x1234);
	EXPECT_EQ(oneByte.ReadInt16(), 0x56);
	EXPECT_TRUE(oneByte.EndOfStream());

	FNetworkCommand text = Received({ 'a', 'b', 0, 'c', 'd' });
	EXPECT_STREQ(text.ReadString().GetChars(), "ab");
	EXPECT_STREQ(text.ReadString().GetChars(), "cd") << "an unterminated string ends with the payload";
	EXPECT_TRUE(text.EndOfStream());

	FNetworkCommand negative = Received({ 0xFF, 0xFF, 0xFF, 0xFE });
	EXPECT_EQ(negative.ReadInt(), -2);
}

TEST_F(NetCommandReads, MapUnitsAnglesAndArrays)
{
	InitImports();
	DNetworkBuffer* buffer = Create<DNetworkBuffer>();
	VMValue unit[2] = { VMValue(static_cast<DObject*>(buffer)), VMValue(1.5) };
	VMCall(DNetworkBuffer_AddMapUnit_VMPtr, unit, 2, nullptr, 0);
	VMValue angle[2] = { VMValue(static_cast<DObject*>(buffer)), VMValue(90.0) };
	VMCall(DNetworkBuffer_AddAngle_VMPtr, angle, 2, nullptr, 0);
	ASSERT_EQ(buffer->Values.Size(), 2u);
	EXPECT_EQ(buffer->Values[0].Int, 98304);
	EXPECT_EQ(buffer->Values[1].Int, 1073741824);

	staticEventManager.SendNetworkBuffer("units", buffer);
	std::vector<uint8_t> tic = Written();
	FNetworkCommand units = Received(std::vector<uint8_t>(tic.begin() + 9, tic.end()));
	EXPECT_EQ(units.ReadMapUnit(), 1.5);
	EXPECT_EQ(units.ReadAngle(), 90.0);

	// Three strings, the middle one empty; the skip flag drops it but reads past it.
	FNetworkCommand strings = Received({ 0, 0, 0, 3, 'a', 0, 0, 'b', 0, 9 });
	TArray<FString> out;
	VMValue args[3] = { VMValue(static_cast<void*>(&strings)), VMValue(static_cast<void*>(&out)), VMValue(1) };
	VMCall(FNetworkCommand_ReadStringArray_VMPtr, args, 3, nullptr, 0);
	ASSERT_EQ(out.Size(), 2u);
	EXPECT_STREQ(out[0].GetChars(), "a");
	EXPECT_STREQ(out[1].GetChars(), "b");
	EXPECT_EQ(strings.ReadInt8(), 9);

	// A peer's count far beyond its data adds only what the data holds.
	FNetworkCommand lying = Received({ 0x7F, 0xFF, 0xFF, 0xFF, 1, 2 });
	TArray<int> numbers;
	VMValue intArgs[3] = { VMValue(static_cast<void*>(&lying)), VMValue(static_cast<void*>(&numbers)), VMValue(1) };
	VMCall(FNetworkCommand_ReadIntArray_VMPtr, intArgs, 3, nullptr, 0);
	EXPECT_EQ(numbers.Size(), 2u);

	EXPECT_EQ(AbortMessage([&] {
		VMValue none[2] = { VMValue(static_cast<void*>(nullptr)), VMValue(1) };
		VMCall(DNetworkBuffer_AddInt8_VMPtr, none, 2, nullptr, 0);
	}).find("\"self\"") != std::string::npos, true);
}

// ---------------------------------------------------------------------------

using NetBufferSaves = EventWorld;

std::string Save(DNetworkBuffer* buffer)
{
	FSerializer arc;
	arc.OpenWriter();
	arc.BeginObject("buffer");
	buffer->Serialize(arc);
	arc.EndObject();
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

void Load(DNetworkBuffer* buffer, const std::string& text)
{
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(text.c_str(), text.size()));
	ASSERT_TRUE(arc.BeginObject("buffer"));
	buffer->Serialize(arc);
	arc.EndObject();
	arc.Close();
}

TEST_F(NetBufferSaves, ValuesRoundTripAndMismatchesLoadEmpty)
{
	DNetworkBuffer* empty = Create<DNetworkBuffer>();
	const std::string emptyText = Save(empty);
	EXPECT_EQ(emptyText.find("types"), std::string::npos);
	EXPECT_EQ(emptyText.find("values"), std::string::npos);

	DNetworkBuffer* full = Create<DNetworkBuffer>();
	full->AddInt8(7);
	full->AddDouble(2.5);
	full->AddString("hey");
	DNetworkBuffer* restored = Create<DNetworkBuffer>();
	Load(restored, Save(full));
	ASSERT_EQ(restored->Values.Size(), 3u);
	EXPECT_EQ(restored->ByteSize, full->ByteSize);
	EXPECT_EQ(restored->Values[0].Type, NET_INT8);
	EXPECT_EQ(restored->Values[1].Float, 2.5);
	EXPECT_STREQ(restored->Values[2].String.GetChars(), "hey");

	DNetworkBuffer* mismatched = Create<DNetworkBuffer>();
	Load(mismatched, R"({"buffer":{"types":[1,2],"values":[5]}})");
	EXPECT_EQ(mismatched->Values.Size(), 0u);
	EXPECT_EQ(mismatched->ByteSize, 0);
}

}
}
