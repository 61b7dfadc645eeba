// DeHackEd and BEX patches: the input is the text of a DEHACKED lump of an
// add-on, applied the way start-up applies it (support tables, every block,
// then the finishing pass) over a small world of classes: a monster with a
// block of states, an ammunition, a weapon, a health item, the pickup base
// and the player. The patch changes that world for the rest of the run, as
// patches change the engine's classes; what the reader must survive is the
// text. Recoverable errors are its answer; anything else is a finding.

#include <cstdlib>
#include <string>
#include <vector>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "fuzz/actor_world.h"
#include "fuzz/fuzz_support.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/frontend/actor_flags.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/vm/types.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/state_definitions.h"
#include "utility/engine_errors.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/label_lists.h"
#include "world/state_labels.h"
#include "world/sprites.h"
#include "world/states.h"
#include "world/world_state.h"

namespace
{

constexpr int MonsterStates = 24;
constexpr int WeaponStates = 6;
FState monsterStates[MonsterStates];
FState weaponStates[WeaponStates];
DoomSoundEngine sounds;

void Block(PClassActor* cls, FState* states, int count, const char* label, const char* sprite)
{
	const int spriteIndex = GetSpriteIndex(sprite, true);
	for (int i = 0; i < count; i++)
	{
		states[i] = FState();
		states[i].NextState = &states[(i + 1) % count];
		states[i].sprite = spriteIndex;
		states[i].Tics = int16_t(i + 1);
		states[i].UseFlags = SUF_ACTOR | SUF_WEAPON;
	}
	SetOwnedStates(cls, states, count);
	FStateDefinitions statedef;
	statedef.MakeStateDefines(cls);
	statedef.SetStateLabel(label, &states[0], DefineState);
	statedef.InstallStates(cls, GetDefaultByType(cls));
}

void MakeWorld()
{
	PClassActor* actor = fuzzsupport::StartActorWorld();
	for (const char* name : {"FastSpeed", "Obituary", "HitObituary", "SelfObituary"})
	{
		fuzzsupport::AddDefaultedField(actor, name, name[0] == 'F' ? static_cast<PType*>(BuiltinFloat64) : BuiltinString);
	}
	fuzzsupport::AddDefaultedField(actor, "RipSound", BuiltinSound);

	PClassActor* inventory = fuzzsupport::DeriveActorClass("Inventory", actor);
	fuzzsupport::AddDefaultedField(inventory, "MaxAmount", BuiltinInt32);
	fuzzsupport::AddDefaultedField(inventory, "Amount", BuiltinInt32);
	PClassActor* ammo = fuzzsupport::DeriveActorClass("Ammo", inventory);
	fuzzsupport::AddDefaultedField(ammo, "BackpackMaxAmount", BuiltinInt32);
	fuzzsupport::AddDefaultedField(ammo, "BackpackAmount", BuiltinInt32);
	fuzzsupport::DeriveActorClass("Clip", ammo);
	PClassActor* weapon = fuzzsupport::DeriveActorClass("Weapon", inventory);
	fuzzsupport::AddDefaultedField(weapon, "AmmoType1", NewClassPointer(ammo));
	fuzzsupport::AddDefaultedField(weapon, "AmmoType2", NewClassPointer(ammo));
	for (const char* name : {"AmmoGive1", "AmmoGive2", "AmmoUse1", "MinSelAmmo1", "Kickback", "WeaponFlags"})
	{
		fuzzsupport::AddDefaultedField(weapon, name, BuiltinInt32);
	}
	fuzzsupport::AddDefaultedField(weapon, "ReadySound", BuiltinSound);
	fuzzsupport::AddDefaultedField(weapon, "bDehAmmo", BuiltinBool);
	PClassActor* pistol = fuzzsupport::DeriveActorClass("Pistol", weapon);
	fuzzsupport::DeriveActorClass("DehackedPickup", inventory);
	PClassActor* health = fuzzsupport::DeriveActorClass("Medikit", inventory);
	fuzzsupport::DeriveActorClass("DoomPlayer", actor);
	PClassActor* monster = fuzzsupport::DeriveActorClass("Zombie", actor);
	GetDefaultByType(monster)->flags = MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL;
	(void)health;

	ResetSpriteTable();
	for (const char* name : {"TROO", "POSS", "PISG", "MEDI", "CLIP", "PLAY"})
	{
		GetSpriteIndex(name, true);
	}
	Block(monster, monsterStates, MonsterStates, "Spawn", "POSS");
	Block(pistol, weaponStates, WeaponStates, "Fire", "PISG");

	GlobalSoundEngine = &sounds;
	sounds.Clear();
	sounds.AddSoundLump("{ no sound }", -1, 0, -1, 0);
	for (const char* name : {"weapons/pistol", "weapons/sawidle", "misc/pain"})
	{
		sounds.AddSoundLump(name, -1, 0, -1, 2);
	}
	sounds.HashSounds();

	StringMap defaults;
	StringEntry entry;
	for (auto& variant : entry.variants)
	{
		variant = "Picked up a medikit.";
	}
	defaults.Insert(FName("GOTMEDIKIT"), entry);
	LocalStrings.languageTables.Insert(default_table, defaults);
	LocalStrings.UpdateLanguage(nullptr);
}

const char* const SupportTables =
	"ActionList { NULL, NULL, NULL };\n"
	"OrgHeights { 56, 56, 16 };\n"
	"CodePConv { 1, 2, 10, 25 };\n"
	"OrgSprNames { TROO, POSS, PISG, MEDI, CLIP, PLAY };\n"
	"StateMap { Zombie, Spawn, 24, Pistol, Fire, 6 };\n"
	"SoundMap { \"weapons/pistol\", \"misc/pain\", \"weapons/sawidle\" };\n"
	"InfoNames { DoomPlayer, Zombie, Medikit, Clip };\n"
	"ThingBits { 0, 0, SPECIAL, 1, 0, SOLID, 2, 0, SHOOTABLE, 22, 0, COUNTKILL, 30, 0, STEALTH, 0, 1, LOGRAV, "
	"1, 2, TRANSLUC50 };\n"
	"RenderStyles { 1, Normal, 6, Translucent };\n"
	"AmmoNames { Clip, NULL, NULL, NULL, NULL, NULL };\n"
	"WeaponNames { Pistol };\n"
	"Aliases { A_Spawn, A_NoSuchTarget };\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static bool worldReady = [] {
		MakeWorld();
		// Freed as the engine's shut-down would, so that the world is not
		// reported as leaks.
		std::atexit([] {
			ClearOwnedStates();
			ReleaseStateLabelLists();
			StateLabels.Clear();
			AllActorClasses.Clear();
			LocalStrings.languageTables.Clear();
			sounds.Clear();
			GlobalSoundEngine = nullptr;
			fuzzsupport::FreeTypeRegistry();
		});
		return true;
	}();
	(void)worldReady;

	const std::string support(SupportTables);
	const std::vector<uint8_t> base =
		fuzzsupport::SingleLumpWad("DEHSUPP", fuzzsupport::Bytes(support), support.size(), true);
	const std::vector<uint8_t> patch = fuzzsupport::SingleLumpWad("DEHACKED", data, size);
	std::vector<std::string> names = {fuzzsupport::WriteScratch("dehsupp.wad", base.data(), base.size()),
		fuzzsupport::WriteScratch("patch.wad", patch.data(), patch.size())};
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	BaseGameLastFile = 0;
	try
	{
		D_LoadDehLumps(DehFromBaseGame, 0);
		D_LoadDehLumps(DehFromAddons, 0);
		FinishDehPatch();
	}
	catch (const CRecoverableError&)
	{
	}
	D_ClearDehacked();
	fileSystem.DeleteAll();
	return 0;
}
