// S_SKIN: the input is the text of one S_SKIN lump of an add-on, followed in
// its WAD by the pictures of a two-frame sprite, a crouch sprite and a sound,
// and read the way start-up builds the sprites and skins, over a world of one
// player class (DoomPlayer, showing PLAY) and the player sounds a skin may
// replace. Skins that are refused with a message are an answer; anything else
// is a finding.

#include <cstdlib>
#include <string>
#include <vector>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "fuzz/actor_world.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "render/scene/sprite_definitions.h"
#include "models/voxels.h"
#include "scripting/frontend/actor_flags.h"
#include "scripting/vm/types.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "world/states.h"

namespace
{

DoomSoundEngine sounds;
FState spawnState;

void SetInt(PClassActor* cls, const char* name, int value)
{
	if (auto* field = dynamic_cast<PField*>(cls->FindSymbol(FName(name), true)))
	{
		field->Type->SetValue(reinterpret_cast<uint8_t*>(GetDefaultByType(cls)) + field->Offset, value);
	}
}

void MakeWorld()
{
	PClassActor* actor = fuzzsupport::StartActorWorld();
	PClassActor* pawn = fuzzsupport::DeriveActorClass("PlayerPawn", actor);
	fuzzsupport::AddDefaultedField(pawn, "ColorRangeStart", BuiltinInt32);
	fuzzsupport::AddDefaultedField(pawn, "ColorRangeEnd", BuiltinInt32);
	fuzzsupport::AddDefaultedField(pawn, "Face", BuiltinName);
	PClassActor* doomPlayer = fuzzsupport::DeriveActorClass("DoomPlayer", pawn);
	SetInt(doomPlayer, "ColorRangeStart", 112);
	SetInt(doomPlayer, "ColorRangeEnd", 127);
	gameinfo.gametype = GAME_Doom;
	PlayerClasses.Clear();
	PlayerClasses.Push(FPlayerClass());
	PlayerClasses[0].Type = doomPlayer;

	GlobalSoundEngine = &sounds;
	sounds.Clear();
	sounds.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	for (const char* name : {"*grunt", "*land", "*pain100", "*pain75", "*pain50", "*pain25", "*death", "*gibbed"})
	{
		sounds.AddSoundLump(name, -1, 0, -1, 2);
	}
	sounds.HashSounds();
}

void ResetSprites()
{
	ResetSpriteTable();
	SpriteFrameRecords.Clear();
	spawnState.sprite = GetSpriteIndex("PLAY", true);
	GetDefaultByType(PlayerClasses[0].Type)->SpawnState = &spawnState;
}

// A 1 x 1 picture in the Doom patch format.
const std::vector<uint8_t> TinyPatch = {1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 1, 0, 5, 0, 0xFF};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static bool worldReady = [] {
		MakeWorld();
		std::atexit([] {
			PlayerSkins.Clear();
			PlayerClasses.Clear();
			AllActorClasses.Clear();
			sounds.Clear();
			GlobalSoundEngine = nullptr;
			fuzzsupport::FreeTypeRegistry();
		});
		return true;
	}();
	(void)worldReady;

	static const std::string sound = "sound";
	// The other game's palette and this game's, which foreign skins are
	// recoloured between.
	static const std::vector<uint8_t> palette(768, 7);
	static const std::string basePath = [] {
		const std::vector<uint8_t> base = fuzzsupport::Wad({{"SPALHTIC", palette.data(), palette.size()},
			{"SPALDOOM", palette.data(), palette.size()}});
		return fuzzsupport::WriteScratch("base.wad", base.data(), base.size());
	}();
	const std::vector<fuzzsupport::Lump> lumps = {
		{"PLAYA1", TinyPatch.data(), TinyPatch.size()},
		{"S_SKIN", data, size},
		{"MARNA0", TinyPatch.data(), TinyPatch.size()},
		{"MARNB0", TinyPatch.data(), TinyPatch.size()},
		{"MARCA0", TinyPatch.data(), TinyPatch.size()},
		{"SKNOOF", fuzzsupport::Bytes(sound), sound.size()},
	};
	const std::vector<uint8_t> wad = fuzzsupport::Wad(lumps);
	std::vector<std::string> names = {basePath, fuzzsupport::WriteScratch("skins.wad", wad.data(), wad.size())};
	// The last lumps are the engine's own, never a skin's: room for them.
	std::vector<uint8_t> tail;
	std::vector<fuzzsupport::Lump> fill;
	static const char* const fillNames[] = {"FILL00", "FILL01", "FILL02", "FILL03", "FILL04", "FILL05", "FILL06",
		"FILL07", "FILL08", "FILL09", "FILL10", "FILL11", "FILL12", "FILL13", "FILL14", "FILL15", "FILL16", "FILL17",
		"FILL18", "FILL19", "FILL20", "FILL21", "FILL22"};
	for (const char* name : fillNames)
	{
		fill.push_back({name, fuzzsupport::Bytes(sound), sound.size()});
	}
	tail = fuzzsupport::Wad(fill);
	names.push_back(fuzzsupport::WriteScratch("tail.wad", tail.data(), tail.size()));
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	TexMan.Init();
	ResetSprites();
	try
	{
		R_InitSprites();
	}
	catch (const CRecoverableError&)
	{
	}
	catch (const CFatalError&)
	{
		// A skin whose frames are missing rotations ends start-up by design.
		fuzzsupport::AfterFatalError();
	}
	S_ClearPlayerSounds();
	S_ForgetSkinPlayerSounds();
	VOX_ClearVoxels();
	PlayerSkins.Clear();
	for (FPlayerClass& playerClass : PlayerClasses)
	{
		playerClass.Skins.Clear();
	}
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	TexMan.Init();
	return 0;
}
