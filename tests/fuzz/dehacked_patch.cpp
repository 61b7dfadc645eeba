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

PClassActor* Make(const char* name, PClassActor* parent)
{
	PClassActor* cls = parent->CreateDerivedClass(FName(name), parent->InstanceSize);
	InitializeActorDefaults(cls);
	NewClassType(cls);
	AllActorClasses.Push(cls);
	return cls;
}

void AddVar(PClassActor* cls, const char* name, PType* type)
{
	if (PField* field = cls->AddField(FName(name), type, 0))
	{
		type->SetDefaultValue(cls->DefaultsBlock, unsigned(field->Offset), &cls->SpecialInitList);
	}
}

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
	PClass::StaticInit();
	PType::StaticInit();
	PClassActor* actor = RUNTIME_CLASS(AActor);
	NewClassType(actor);
	AddActorInfo(actor);
	InitializeActorDefaults(actor);
	InitThingdef();
	for (const char* name : {"FastSpeed", "Obituary", "HitObituary", "SelfObituary"})
	{
		AddVar(actor, name, name[0] == 'F' ? static_cast<PType*>(BuiltinFloat64) : BuiltinString);
	}
	AddVar(actor, "RipSound", BuiltinSound);
	AllActorClasses.Push(actor);

	PClassActor* inventory = Make("Inventory", actor);
	AddVar(inventory, "MaxAmount", BuiltinInt32);
	AddVar(inventory, "Amount", BuiltinInt32);
	PClassActor* ammo = Make("Ammo", inventory);
	AddVar(ammo, "BackpackMaxAmount", BuiltinInt32);
	AddVar(ammo, "BackpackAmount", BuiltinInt32);
	Make("Clip", ammo);
	PClassActor* weapon = Make("Weapon", inventory);
	AddVar(weapon, "AmmoType1", NewClassPointer(ammo));
	AddVar(weapon, "AmmoType2", NewClassPointer(ammo));
	for (const char* name : {"AmmoGive1", "AmmoGive2", "AmmoUse1", "MinSelAmmo1", "Kickback", "WeaponFlags"})
	{
		AddVar(weapon, name, BuiltinInt32);
	}
	AddVar(weapon, "ReadySound", BuiltinSound);
	AddVar(weapon, "bDehAmmo", BuiltinBool);
	PClassActor* pistol = Make("Pistol", weapon);
	Make("DehackedPickup", inventory);
	PClassActor* health = Make("Medikit", inventory);
	Make("DoomPlayer", actor);
	PClassActor* monster = Make("Zombie", actor);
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
			while (GC::Root != nullptr)
			{
				DObject* object = GC::Root;
				object->Release();
				delete object;
			}
			PClass::StaticShutdown();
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
