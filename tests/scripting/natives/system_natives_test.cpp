#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "utility/clock.h"
#include "engineservice_support.h"
#include "native_call.h"
#include "scripting/natives/object_natives.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "textures/palette.h"
#include "textures/textures.h"

using servicetest::EngineServices;
using servicetest::Native;
using servicetest::NativeRecord;

namespace
{

int CallInt(VMNativeFunction* function, std::initializer_list<VMValue> arguments)
{
	EXPECT_NE(function, nullptr);
	if (function == nullptr)
	{
		return INT_MIN;
	}
	std::vector<VMValue> params(arguments);
	int result = INT_MIN;
	VMReturn ret(&result);
	EXPECT_EQ(VMCall(function, params.data(), int(params.size()), &ret, 1), 1);
	return result;
}

class SystemNatives : public EngineServices
{
protected:
	void TearDown() override
	{
		S_StopMusic(true);
		customTranslationMap.Clear();
		EngineServices::TearDown();
	}
};

TEST_F(SystemNatives, MusicIsRememberedEvenWithoutADevice)
{
	// At volume 0 a song is selected and remembered without being opened, as
	// for a player who turned the music down.
	const float savedVolume = *snd_musicvolume;
	snd_musicvolume = 0.f;
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmor_system_natives_music";
	std::filesystem::create_directories(folder);
	const FString first = (folder / "first.mid").c_str(), second = (folder / "second.mid").c_str();
	for (const FString& path : { first, second }) std::ofstream(path.GetChars()) << "MThd";

	const int started = CallInt(Native("_System", "PlayMusic"), {VMValue(&first), VMValue(2), VMValue(1)});
	EXPECT_EQ(started, int(MusicEnabled())) << "without a music device nothing starts";
	EXPECT_STREQ(mus_playing.name.GetChars(), first.GetChars());
	EXPECT_EQ(mus_playing.baseorder, 2);
	EXPECT_TRUE(mus_playing.loop);

	CallInt(Native("_System", "PlayMusic"), {VMValue(&second), VMValue(0), VMValue(0)});
	EXPECT_STREQ(mus_playing.name.GetChars(), second.GetChars());
	EXPECT_FALSE(mus_playing.loop);

	VMValue none;
	EXPECT_EQ(VMCall(Native("_System", "StopMusic"), &none, 0, nullptr, 0), 0);
	EXPECT_STREQ(mus_playing.name.GetChars(), "");
	EXPECT_EQ(mus_playing.handle.load(), nullptr);

	// Asking for no music is asking for silence, which always succeeds.
	S_ChangeMusic(first.GetChars());
	const FString empty;
	EXPECT_EQ(CallInt(Native("_System", "PlayMusic"), {VMValue(&empty), VMValue(0), VMValue(1)}), 1);
	EXPECT_STREQ(mus_playing.name.GetChars(), "");
	snd_musicvolume = savedVolume;
	std::filesystem::remove_all(folder);
}

TEST_F(SystemNatives, EnabledTestsAndStopAllSoundsForward)
{
	EXPECT_EQ(CallInt(Native("_System", "SoundEnabled"), {}), int(SoundEnabled()));
	EXPECT_EQ(CallInt(Native("_System", "MusicEnabled"), {}), int(MusicEnabled()));
	VMValue none;
	EXPECT_EQ(VMCall(Native("_System", "StopAllSounds"), &none, 0, nullptr, 0), 0);
}

TEST_F(SystemNatives, TimeFracIsTheFrameStartsPartOfATic)
{
	I_SetFrameTime();
	VMNativeFunction* function = Native("_System", "GetTimeFrac");
	ASSERT_NE(function, nullptr);
	double first = -1;
	double second = -1;
	VMReturn ret(&first);
	EXPECT_EQ(VMCall(function, nullptr, 0, &ret, 1), 1);
	ret = VMReturn(&second);
	EXPECT_EQ(VMCall(function, nullptr, 0, &ret, 1), 1);
	EXPECT_GE(first, 0.0);
	EXPECT_LT(first, 1.0);
	EXPECT_EQ(first, second) << "fixed for the whole frame";
	EXPECT_EQ(first, I_GetTimeFrac(GameTicRate)) << "at the game's tic rate";

	// No tics to divide: no division by zero either.
	EXPECT_EQ(I_GetTimeFrac(0), 1.0);
	EXPECT_EQ(I_GetTimeFrac(-35), 1.0);
}

TEST_F(SystemNatives, GameTicRateIsAScriptGlobal)
{
	const NativeFieldRecord* field = FindField(nullptr, "GameTicRate");
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->FieldOffset, reinterpret_cast<uintptr_t>(&GameTicRate));
	EXPECT_EQ(field->FieldSize, sizeof(int));
	EXPECT_EQ(GameTicRate, 35);
}

TEST_F(SystemNatives, TranslationIdsByName)
{
	customTranslationMap.Insert(FName("MyLumpTranslation"), 0x50003);
	const struct
	{
		const char* Name;
		int Id;
	} cases[] = {
		{"Ice", 0x30007},
		{"ICE", 0x30007},
		{"RainPillar1", 0x90000},
		{"RainPillar8", 0x90007},
		{"Player1", 0x10000},
		{"player8", 0x10007},
		{"Player9", -1},
		{"Player0", -1},
		{"RainPillar", -1},
		{"Player10", -1},
		{"MyLumpTranslation", 0x50003},
		{"NoSuchTranslation", -1},
	};
	for (const auto& c : cases)
	{
		const VMValue name(FName(c.Name).GetIndex());
		EXPECT_EQ(CallInt(Native("_Translation", "GetID"), {name}), c.Id) << c.Name;
		EXPECT_EQ(CallInt(Native("DObject", "BuiltinFindTranslation"), {name}), c.Id) << c.Name;
	}
	EXPECT_EQ(CallInt(Native("_Translation", "GetID"), {VMValue(int(NAME_None))}), 0);
	// An integer made into a name need not be in the name table.
	EXPECT_EQ(CallInt(Native("_Translation", "GetID"), {VMValue(FName::NameData.NumNames + 1000)}), -1);
	EXPECT_EQ(NativeRecord("DObject", "BuiltinFindTranslation")->DirectEntry,
		NativeRecord("_Translation", "GetID")->DirectEntry);
}

TEST_F(SystemNatives, MakeIdCutsTheGroupToEightBits)
{
	const int cases[][3] = {
		{0x101, 5, 0x10005},
		{3, 7, 0x30007},
		{0xFF, 0xFFFF, 0xFFFFFF},
		{-1, 0, 0xFF0000},
		{0, 0, 0},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(CallInt(Native("_Translation", "MakeID"), {VMValue(c[0]), VMValue(c[1])}), c[2])
			<< c[0] << ", " << c[1];
	}
}

TEST_F(SystemNatives, ScriptTranslationsCheckTheirArguments)
{
	const std::string abort =
		nativetest::AbortOf(Native("_Translation", "AddTranslation"), {VMValue(static_cast<void*>(nullptr))});
	EXPECT_NE(abort.find("In function parameter \"self\""), std::string::npos) << abort;
	const int outOfRange[][3] = {
		{-1, 0, 0},
		{TTABLE_Count, 0, 0},
		{TTABLE_Players, -1, 0},
		{TTABLE_Players, 65535, 0},
		{TTABLE_Players, 0, -1},
		{TTABLE_Players, 0, 8},
	};
	for (const auto& c : outOfRange)
	{
		EXPECT_EQ(CallInt(Native("_Translation", "SetPlayerTranslation"),
					  {VMValue(c[0]), VMValue(c[1]), VMValue(c[2]), VMValue(static_cast<void*>(nullptr))}),
			0)
			<< c[0] << ", " << c[1] << ", " << c[2];
	}
}

TEST_F(SystemNatives, ValidateNameIndexKeepsOnlyTableIndices)
{
	const int count = FName::NameData.NumNames;
	const int cases[][2] = {
		{-1, 0},
		{INT_MIN, 0},
		{count, 0},
		{count - 1, count - 1},
		{0, 0},
		{int(NAME_Object), int(NAME_Object)},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(CallInt(Native("DObject", "ValidateNameIndex"), {VMValue(c[0])}), c[1]) << c[0];
	}
}

class FunctionPointers : public SystemNatives
{
protected:
	void SetUp() override
	{
		SystemNatives::SetUp();
		base = RUNTIME_CLASS(DObject)->CreateDerivedClass("PointerProbe", sizeof(DObject));
		ASSERT_NE(base, nullptr);
		ASSERT_NE(NewClassType(base), nullptr);
		child = base->CreateDerivedClass("PointerProbeChild", sizeof(DObject));
		ASSERT_NE(child, nullptr);
		ASSERT_NE(NewClassType(child), nullptr);

		plain = AddFunction(base, "Plain", 0);
		AddFunction(base, "Acting", VARF_Action);
		AddFunction(base, "Overridable", VARF_Virtual);
		AddFunction(base, "Scoped", VARF_Static | VARF_Play);
		auto* constant = new PSymbolConstNumeric(FName("NotAFunction"), BuiltinInt32, 3);
		ASSERT_NE(base->ScriptType->MemberSymbols.AddSymbol(constant), nullptr);
		auto* empty = new PFunction(base->ScriptType, "NoVariants");
		ASSERT_NE(base->ScriptType->MemberSymbols.AddSymbol(empty), nullptr);
	}

	PFunction* AddFunction(PClass* cls, const char* name, int flags)
	{
		auto* function = new PFunction(cls->ScriptType, name);
		TArray<uint32_t> argumentFlags;
		TArray<FName> argumentNames;
		TArray<PType*> none;
		function->AddVariant(NewPrototype(none, none), argumentFlags, argumentNames, nullptr, flags, 0);
		EXPECT_NE(cls->ScriptType->MemberSymbols.AddSymbol(function), nullptr);
		return function;
	}

	void* Find(PClass* cls, const char* name)
	{
		VMValue params[2] = {VMValue(static_cast<void*>(cls)), VMValue(FName(name).GetIndex())};
		void* result = reinterpret_cast<void*>(uintptr_t(1));
		VMReturn ret(&result);
		EXPECT_EQ(VMCall(Native("DObject", "FindFunction"), params, 2, &ret, 1), 1);
		return result;
	}

	PClass* base = nullptr;
	PClass* child = nullptr;
	PFunction* plain = nullptr;
};

TEST_F(FunctionPointers, OnlyPlainFunctionsCanBePointedTo)
{
	EXPECT_EQ(Find(base, "Plain"), plain);
	EXPECT_EQ(Find(child, "Plain"), plain) << "ancestors are searched";
	EXPECT_NE(Find(base, "Scoped"), nullptr) << "other flags do not matter";
	for (const char* refused : {"Acting", "Overridable", "NotAFunction", "NoVariants", "Missing"})
	{
		EXPECT_EQ(Find(base, refused), nullptr) << refused;
	}
	EXPECT_EQ(Find(nullptr, "Plain"), nullptr) << "no class, no function";
	EXPECT_EQ(FindFunctionPointer(child, FName("Plain")), plain);
}

}
