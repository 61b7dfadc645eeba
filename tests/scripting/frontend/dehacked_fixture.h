#pragma once
// The actor classes, states, sprites, sounds, texts and DEHSUPP that the
// DeHackEd tests patch: a small stand-in for the engine archive's Doom
// classes. Classes derive from Actor at run time with the script variables
// the loader sets by name; the action functions are natives that record
// their calls; file 0 holds a DEHSUPP written by the fixture.

#include <gtest/gtest.h>
#include "support/sound_table.h"

#include <new>
#include <string>
#include <vector>

#include "actor_world.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "world/world_state.h"
#include "game/configuration/iwad.h"
#include "level/mapinfo/level_info.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/frontend/dehacked_tables.h"
#include "world/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/vm.h"
#include "world/actor_flag_bits.h"
#include "world/label_lists.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/state_definitions.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/string_table.h"

namespace dehtest
{

// What the recording actions saw on their last call.
struct ActionLog
{
	int calls = 0;
	FName function = NAME_None;
	std::vector<VMValue> arguments;
	FState* returned = nullptr;
};
inline ActionLog Log;

inline int RecordingAction(VMValue* params, int numparams, VMReturn* ret, int numret)
{
	Log.calls++;
	Log.arguments.assign(params, params + numparams);
	if (numret > 0)
	{
		ret[0].SetPointer(Log.returned);
		return 1;
	}
	return 0;
}

// Frames of the fixture's state ranges, in the DEHSUPP StateMap order.
constexpr int MonsterStates = 40;     // frames 1-40 (Spawn of "Zombie")
constexpr int PistolStates = 6;       // frames 41-46 (Fire of "Pistol")
constexpr int BFGStates = 6;          // frames 47-52 (Fire of "BFG9000")
constexpr int FirstPistolFrame = MonsterStates + 1;
constexpr int FirstBFGFrame = FirstPistolFrame + PistolStates;

// One explicit argument of an action function.
struct ArgSpec
{
	PType* type;
	bool optional;
};

class DehackedWorld : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		Log = ActionLog();
		ResetSpriteTable();
		for (const char* name : {"TROO", "SARG", "MEDI", "PLAY", "PISG", "BFGG", "POSS", "CLIP"})
		{
			GetSpriteIndex(name, true);
		}
		testsupport::ResetSoundTable();
		for (const char* name : {"weapons/pistol", "weapons/sawidle", "misc/pain", "grunt/sight"})
		{
			testsupport::DefineSound(name);
		}
		StringMap defaults;
		defaults.Insert(FName("GOTARMOR"), Entry("Picked up the armor."));
		defaults.Insert(FName("GOTMEDIKIT"), Entry("Picked up a medikit."));
		LocalStrings.languageTables.Insert(default_table, defaults);
		LocalStrings.UpdateLanguage(nullptr);

		MakeClasses();
		MakeStates();
		MakeFunctions();
		BaseGameLastFile = 0;
	}

	void TearDown() override
	{
		{
			PrintCapture quiet;
			D_ClearDehacked();
		}
		ClearOwnedStates();
		ReleaseStateLabelLists();
		StateLabels.Clear();
		AllActorClasses.Clear();
		fileSystem.DeleteAll();
		LocalStrings.languageTables.Clear();
		LocalStrings.UpdateLanguage(nullptr);
		testsupport::ResetSoundTable();
		ResetSpriteTable();
		LevelInfos.Clear();
		dehload = 0;
		infighting = 0;
		BaseGameLastFile = -1;
		ActorWorld::TearDown();
	}

	static StringEntry Entry(const char* text)
	{
		StringEntry entry;
		for (auto& variant : entry.variants)
		{
			variant = text;
		}
		return entry;
	}

	// ---- classes -------------------------------------------------------

	PClassActor* Make(const char* name, PClassActor* parent = nullptr)
	{
		PClassActor* cls = Derive(name, parent);
		NewClassType(cls);
		AllActorClasses.Push(cls);
		return cls;
	}

	void MakeClasses()
	{
		// The root's script variables come first: derived classes copy the
		// root's defaults as they are when they are made.
		AddVar(actor, "FastSpeed", BuiltinFloat64);
		AddVar(actor, "RipSound", BuiltinSound);
		AddVar(actor, "Obituary", BuiltinString);
		AddVar(actor, "HitObituary", BuiltinString);
		AddVar(actor, "SelfObituary", BuiltinString);
		AllActorClasses.Push(actor);

		inventory = Make("Inventory");
		AddVar(inventory, "MaxAmount", BuiltinInt32);
		AddVar(inventory, "Amount", BuiltinInt32);
		ammo = Make("Ammo", inventory);
		AddVar(ammo, "BackpackMaxAmount", BuiltinInt32);
		AddVar(ammo, "BackpackAmount", BuiltinInt32);
		clip = Make("Clip", ammo);
		cell = Make("Cell", ammo);
		clipBox = Make("ClipBox", clip);
		weapon = Make("Weapon", inventory);
		AddVar(weapon, "AmmoType1", NewClassPointer(ammo));
		AddVar(weapon, "AmmoType2", NewClassPointer(ammo));
		AddVar(weapon, "AmmoGive1", BuiltinInt32);
		AddVar(weapon, "AmmoGive2", BuiltinInt32);
		AddVar(weapon, "AmmoUse1", BuiltinInt32);
		AddVar(weapon, "MinSelAmmo1", BuiltinInt32);
		AddVar(weapon, "Kickback", BuiltinInt32);
		AddVar(weapon, "WeaponFlags", BuiltinInt32);
		AddVar(weapon, "ReadySound", BuiltinSound);
		AddVar(weapon, "bDehAmmo", BuiltinBool);
		pistol = Make("Pistol", weapon);
		bfg = Make("BFG9000", weapon);
		pickup = Make("DehackedPickup", inventory);
		medikit = Make("Medikit", inventory);
		power = Make("PowerInvulnerable", inventory);
		AddVar(power, "BlendColor", BuiltinColor);
		greenArmor = Make("GreenArmor", inventory);
		AddVar(greenArmor, "SaveAmount", BuiltinInt32);
		AddVar(greenArmor, "SavePercent", BuiltinFloat64);
		player = Make("DoomPlayer");
		monster = Make("Zombie");
		barrel = Make("Barrel");
		fatShot = Make("FatShot");

		*Var<int>(clip, "Amount") = 10;
		*Var<int>(clip, "MaxAmount") = 200;
		*Var<int>(clipBox, "Amount") = 50;
		*Var<int>(cell, "Amount") = 20;
		*Var<PClassActor*>(pistol, "AmmoType1") = clip;
		*Var<int>(pistol, "AmmoGive1") = 20;
		*Var<int>(pistol, "AmmoUse1") = 7;
		*Var<PClassActor*>(bfg, "AmmoType1") = cell;
		*Var<int>(bfg, "AmmoGive1") = 40;
		Defaults(monster)->flags = MF_SOLID | MF_SHOOTABLE | MF_COUNTKILL;
		Defaults(monster)->health = 20;
	}

	template<class T>
	T* Var(PClassActor* cls, const char* name)
	{
		T* value = DehVar<T>(Defaults(cls), FName(name));
		EXPECT_NE(value, nullptr) << name;
		return value;
	}

	// ---- states --------------------------------------------------------

	// A block of count states chained one to the next, the last looping to
	// the first, installed with one label at its start.
	void Block(PClassActor* cls, FState* states, int count, const char* label, int sprite)
	{
		for (int i = 0; i < count; i++)
		{
			states[i] = FState();
			states[i].NextState = &states[(i + 1) % count];
			states[i].sprite = sprite;
			states[i].Tics = int16_t(i + 1);
			states[i].UseFlags = SUF_ACTOR | SUF_WEAPON;
		}
		SetOwnedStates(cls, states, count);
		FStateDefinitions statedef;
		statedef.MakeStateDefines(cls);
		statedef.SetStateLabel(label, &states[0], DefineState);
		statedef.InstallStates(cls, Defaults(cls));
	}

	void MakeStates()
	{
		Block(monster, monsterStates, MonsterStates, "Spawn", GetSpriteIndex("POSS", false));
		Block(pistol, pistolStates, PistolStates, "Fire", GetSpriteIndex("PISG", false));
		Block(bfg, bfgStates, BFGStates, "Fire", GetSpriteIndex("BFGG", false));
	}

	// ---- functions -----------------------------------------------------

	PFunction* AddAction(const char* name, int implicitCount, const std::vector<ArgSpec>& explicitArgs = {},
		bool returnsState = false)
	{
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		auto* native = ::new (memory) VMNativeFunction(&RecordingAction, FName(name));
		native->DisplayName = name;
		native->VarFlags |= VARF_Native | (implicitCount == 3 ? int(VARF_Action) : 0) | VARF_Method;
		native->ImplicitArgs = uint8_t(implicitCount);
		TArray<PType*> results;
		if (returnsState)
		{
			results.Push(BuiltinStatePointer);
		}
		TArray<PType*> args;
		TArray<uint32_t> argFlags;
		TArray<FName> argNames;
		args.Push(NewPointer(actor));
		argFlags.Push(VARF_Implicit);
		argNames.Push(NAME_self);
		if (implicitCount == 3)
		{
			args.Push(NewPointer(actor));
			argFlags.Push(VARF_Implicit);
			argNames.Push(FName("invoker"));
			args.Push(BuiltinVoidPointer);
			argFlags.Push(VARF_Implicit);
			argNames.Push(FName("stateinfo"));
		}
		for (const ArgSpec& arg : explicitArgs)
		{
			args.Push(arg.type);
			argFlags.Push(arg.optional ? int(VARF_Optional) : 0);
			argNames.Push(FName("arg"));
		}
		native->Prototype = NewPrototype(results, args);
		native->CreateRegUse();
		auto* function = new PFunction(actor->ScriptType, FName(name));
		const int flags = VARF_Method | VARF_Native | (implicitCount == 3 ? int(VARF_Action) : 0);
		function->AddVariant(native->Prototype, argFlags, argNames, native, flags, SUF_ACTOR | SUF_WEAPON);
		actor->ScriptType->MemberSymbols.AddSymbol(function);
		return function;
	}

	void MakeFunctions()
	{
		AddAction("A_Explode", 1, {{BuiltinInt32, true}});
		AddAction("A_CPosAttackDehacked", 1);
		AddAction("A_CPosAttack", 1);
		AddAction("A_Look", 1);
		AddAction("A_FirePistol", 3);
		AddAction("A_FireBFG", 3);
		AddAction("A_ConsumeAmmo", 3, {{BuiltinInt32, true}});
		AddAction("A_NeedsArgument", 1, {{BuiltinInt32, false}});
		// Alias targets with the parameter lists of their builders.
		AddAction("A_SpawnMisc", 1,
			{{NewClassPointer(actor), true}, {BuiltinFloat64, true}, {BuiltinFloat64, true}, {BuiltinInt32, true},
				{BuiltinInt32, true}});
		AddAction("A_JumpMisc", 1, {{BuiltinInt32, true}, {BuiltinStateLabel, true}}, true);
		AddAction("A_MiscPair", 1, {{BuiltinInt32, true}, {BuiltinInt32, true}});
		AddAction("MBF21_MonsterMeleeAttack", 1,
			{{BuiltinInt32, true}, {BuiltinInt32, true}, {BuiltinSound, true}, {BuiltinFloat64, true}});
	}

	// The Aliases section: 33 entries in builder order; those named here
	// have targets, the others name functions nobody defines.
	static std::string AliasSection()
	{
		std::string text = "Aliases {\n";
		for (int i = 0; i <= 32; i++)
		{
			const char* target = i == 1 ? "A_SpawnMisc" : i == 6 ? "A_JumpMisc" : i == 7 ? "A_MiscPair" :
				i == 11 ? "MBF21_MonsterMeleeAttack" : nullptr;
			const std::string alias = i == 11 ? "A_MonsterMeleeAttack" : "A_Alias" + std::to_string(i);
			text += "\t" + alias + ", " + (target != nullptr ? target : "A_Missing" + std::to_string(i)) + ",\n";
		}
		return text + "};\n";
	}

	static std::string SupportText()
	{
		return "ActionList { NULL, Look, Explode, CPosAttack, FirePistol, FireBFG };\n"
			   "OrgHeights { 56, 16, 42 };\n"
			   "CodePConv { 1, 12, 34, 41 };\n"
			   "OrgSprNames { TROO, SARG, MEDI, PLAY, PISG, BFGG, POSS, CLIP };\n"
			   "StateMap { Zombie, Spawn, 40, Pistol, Fire, 6, BFG9000, Fire, 6 };\n"
			   "SoundMap { \"weapons/pistol\", \"misc/pain\", \"grunt/sight\" };\n"
			   "InfoNames { DoomPlayer, Zombie, Barrel, Medikit };\n"
			   "ThingBits { 0, 0, SPECIAL, 1, 0, SOLID, 2, 0, SHOOTABLE, 22, 0, COUNTKILL, 30, 0, STEALTH, "
			   "18, 0, SHADOW, 16, 0, MISSILE, 8, 0, SPAWNCEILING };\n"
			   "RenderStyles { 1, Normal, 6, Translucent, 4, Fuzzy };\n"
			   "AmmoNames { Clip, NULL, Cell, NULL };\n"
			   "WeaponNames { Pistol, BFG9000 };\n" +
			AliasSection();
	}

	// ---- files ---------------------------------------------------------

	// File 0 holds DEHSUPP (and any extra lumps); each further entry is an
	// add-on WAD of (name, text) lumps.
	using Lumps = std::vector<std::pair<std::string, std::string>>;

	void Load(const Lumps& baseExtra = {}, const std::vector<Lumps>& addOns = {})
	{
		testsupport::WadBuilder base;
		base.lump("DEHSUPP", SupportText());
		for (const auto& [name, text] : baseExtra)
		{
			base.lump(name, text);
		}
		std::vector<std::string> names;
		names.push_back(dir.write("base" + std::to_string(loads) + ".wad", base.build()).string());
		for (size_t i = 0; i < addOns.size(); i++)
		{
			testsupport::WadBuilder addOn;
			for (const auto& [name, text] : addOns[i])
			{
				addOn.lump(name, text);
			}
			names.push_back(dir.write("addon" + std::to_string(loads) + "_" + std::to_string(i) + ".wad", addOn.build()).string());
		}
		loads++;
		fileSystem.DeleteAll();
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// Applies a patch written to disk; what was printed lands in printed.
	int Apply(const std::string& text, int flags = 0, const char* name = "patch.deh")
	{
		if (fileSystem.GetNumFiles() == 0)
		{
			Load();
		}
		const std::string path = dir.write(name, text).string();
		PrintCapture capture;
		int result = -1;
		try
		{
			result = D_LoadDehFile(path.c_str(), flags) ? 1 : 0;
		}
		catch (const CRecoverableError& error)
		{
			lastError = error.GetMessage();
		}
		printed = capture.Take();
		return result;
	}

	std::string Finish()
	{
		PrintCapture capture;
		FinishDehPatch();
		return capture.Take();
	}

	FState* Frame(int number) { return DehStateForFrame(number, true); }

	testsupport::TempDir dir;
	int loads = 0;
	std::string printed;
	std::string lastError;

	PClassActor* inventory = nullptr;
	PClassActor* ammo = nullptr;
	PClassActor* clip = nullptr;
	PClassActor* cell = nullptr;
	PClassActor* clipBox = nullptr;
	PClassActor* weapon = nullptr;
	PClassActor* pistol = nullptr;
	PClassActor* bfg = nullptr;
	PClassActor* pickup = nullptr;
	PClassActor* medikit = nullptr;
	PClassActor* power = nullptr;
	PClassActor* greenArmor = nullptr;
	PClassActor* player = nullptr;
	PClassActor* monster = nullptr;
	PClassActor* barrel = nullptr;
	PClassActor* fatShot = nullptr;
	FState monsterStates[MonsterStates];
	FState pistolStates[PistolStates];
	FState bfgStates[BFGStates];
};

}
