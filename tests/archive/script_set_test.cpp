// The engine archive's script set: the root FENNIC lump of data/velmor and
// every file it includes, compiled as the engine's own unit against the
// natives and fields the engine registers, then used the way the engine
// uses it: classes and fields found by name, ScriptUtil called by name, a
// script-handled console variable, and an add-on compiled on top.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "console/game_state.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "game/configuration/cvar_info.h"
#include "game/cheats/cheats.h"
#include "level/events.h"
#include "simulation/actors/player_starts.h"
#include "world/world_state.h"
#include "hud/status_bar.h"
#include "level/gamedefs/teams.h"
#include "world/weapon_slots.h"
#include "objects/class_registry.h"
#include "objects/cvar_script.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "objects/virtual_index.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/game_hooks.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/natives/script_util.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_hooks.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "simulation/actors/weapon_layers.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/position_check.h"
#include "simulation/actors/states/label_storage.h"
#include "support/fixtures.h"
#include "support/level_builder.h"
#include "support/player_settings.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "ui/menu/menu.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace
{

using Members = testsupport::ScriptMembers;
using UnitResult = testsupport::ScriptUnitResult;

class ScriptSetTest : public testsupport::EngineScriptSetTest
{
protected:
	static PClass* Class(const char* name) { return PClass::FindClass(name); }

	static PFunction* Function(const char* className, const char* name)
	{
		PClass* cls = Class(className);
		if (cls == nullptr)
		{
			return nullptr;
		}
		return dynamic_cast<PFunction*>(cls->FindSymbol(FName(name), true));
	}

	// Runs a static script function of the class without arguments and
	// stores its one result; a missing function fails the test.
	template <typename T>
	static void CallStatic(const char* className, const char* name, T* result)
	{
		PFunction* function = Function(className, name);
		ASSERT_NE(function, nullptr) << className << "." << name;
		VMReturn ret(result);
		VMCall(function->Variants[0].Implementation, nullptr, 0, &ret, 1);
	}

	// The same for a function answering a string; "" when it is missing.
	static std::string CallText(const char* className, const char* name)
	{
		FString result;
		CallStatic(className, name, &result);
		return result.GetChars();
	}
};

TEST_F(ScriptSetTest, EngineScriptsCompileWithoutErrorsOrWarnings)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	// The set holds the root unit only: every file is an include of it.
	EXPECT_EQ(units.back()->units, 1);

	// Default blocks and state tables reached the classes: the player's
	// values through the base's bare property names, its sequences usable
	// as an actor's.
	AActor* player = GetDefaultByType(Class("DoomPlayer"));
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(player->health, 100);
	EXPECT_EQ(player->radius, 16);
	EXPECT_EQ(player->Height, 56);
	for (const char* label : {"Spawn", "See", "Missile", "Melee", "Pain", "Death"})
	{
		FState* state = FindState(Class("DoomPlayer"), FName(label));
		ASSERT_NE(state, nullptr) << label;
		EXPECT_NE(state->UseFlags & SUF_ACTOR, 0) << label;
	}
	ASSERT_NE(FindState(Class("Actor"), FName("Spawn")), nullptr);

	// Every class has its place in the tree once loading is over, also those
	// that no start-up step asked about: later questions, from any thread,
	// only read it.
	const uint32_t generation = RUNTIME_CLASS(DObject)->TreeGeneration;
	EXPECT_NE(generation, 0u);
	size_t unlinked = 0;
	for (const PClass* cls : PClass::AllClasses)
	{
		if (cls->TreeParent != cls->ParentClass || cls->TreeGeneration != generation)
		{
			ADD_FAILURE() << cls->TypeName() << " is not linked";
			if (++unlinked == 5) break;
		}
	}
}

// With warnings made errors the set still loads: it has none to raise.
TEST_F(ScriptSetTest, EngineScriptsLoadWithWarningsAsErrors)
{
	const bool saved = warningstoerrors;
	warningstoerrors = true;
	CompileEngineSet();
	warningstoerrors = saved;
}

TEST_F(ScriptSetTest, ClassesTheEngineLooksUpDeriveAsItExpects)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	const std::pair<const char*, const char*> classes[] = {
		{"Thinker", "Object"},
		{"VisualThinker", "Thinker"},
		{"ThinkerIterator", "Object"},
		{"ActorIterator", "Object"},
		{"BlockThingsIterator", "Object"},
		{"BlockLinesIterator", "Object"},
		{"StaticEventHandler", "Object"},
		{"EventHandler", "StaticEventHandler"},
		{"NetworkBuffer", "Object"},
		{"Service", "Object"},
		{"ScriptUtil", "Object"},
		{"CustomIntCVar", "Object"},
		{"CustomFloatCVar", "Object"},
		{"CustomStringCVar", "Object"},
		{"CustomBoolCVar", "Object"},
		{"CustomColorCVar", "Object"},
		{"Actor", "Thinker"},
		{"Inventory", "Actor"},
		{"StateProvider", "Inventory"},
		{"CustomInventory", "StateProvider"},
		{"Weapon", "StateProvider"},
		{"Ammo", "Inventory"},
		{"Key", "Inventory"},
		{"FakeInventory", "Inventory"},
		{"DehackedPickup", "Inventory"},
		{"PlayerPawn", "Actor"},
		{"DoomPlayer", "PlayerPawn"},
		{"ScreenJobRunner", "Object"},
		{"DoomCutscenes", "Object"},
		{"Menu", "Object"},
		{"ListMenu", "Menu"},
		{"OptionMenu", "Menu"},
		{"ImageScrollerMenu", "Menu"},
		{"GenericMenu", "Menu"},
		{"MessageBoxMenu", "Menu"},
		{"ReadThisMenu", "GenericMenu"},
		{"MenuDelegateBase", "Object"},
		{"DoomMenuDelegate", "MenuDelegateBase"},
		{"StatusBarCore", "Object"},
		{"BaseStatusBar", "StatusBarCore"},
		{"DoomStatusBar", "BaseStatusBar"},
		{"StatusScreen", "Object"},
		{"DoomStatusScreen", "StatusScreen"},
		{"TeleportDest", "Actor"},
		{"LevelPostProcessor", "Object"},
	};
	for (const auto& [name, parent] : classes)
	{
		PClass* cls = Class(name);
		ASSERT_NE(cls, nullptr) << name;
		EXPECT_NE(cls->ScriptType, nullptr) << name << " has no script type";
		ASSERT_NE(cls->ParentClass, nullptr) << name;
		EXPECT_EQ(cls->ParentClass, Class(parent)) << name << " derives from " << cls->ParentClass->TypeName();
	}
}

TEST_F(ScriptSetTest, FieldsReadByNameExist)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	const std::pair<const char*, const char*> fields[] = {
		{"Actor", "FastSpeed"},
		{"Actor", "RipSound"},
		{"Actor", "Obituary"},
		{"Actor", "HitObituary"},
		{"Actor", "SelfObituary"},
		{"Actor", "HowlSound"},
		{"Actor", "PushSound"},
		{"Actor", "DeathHeight"},
		{"Actor", "ExplosionRadius"},
		{"Actor", "ExplosionDamage"},
		{"Actor", "DontHurtShooter"},
		{"Actor", "BloodType"},
		{"Actor", "Health"},
		{"Actor", "Radius"},
		{"Inventory", "Icon"},
		{"Inventory", "AltHUDIcon"},
		{"Inventory", "MaxAmount"},
		{"Inventory", "InterHubAmount"},
		{"Inventory", "PickupFlash"},
		{"Weapon", "Kickback"},
		{"Weapon", "BobStyle"},
		{"PlayerPawn", "prevBob"},
		{"PlayerPawn", "ViewHeight"},
		{"PlayerPawn", "FlyBob"},
		{"PlayerPawn", "WaterClimbSpeed"},
		{"PlayerPawn", "AttackZOffset"},
		{"PlayerPawn", "UseRange"},
		{"PlayerPawn", "PlayerFlags"},
		{"PlayerPawn", "InvSel"},
		{"PlayerPawn", "ScoreIcon"},
		{"PlayerPawn", "Slot"},
		{"PlayerPawn", "Face"},
		{"PlayerPawn", "MugShotMaxHealth"},
		{"PlayerPawn", "SoundClass"},
		{"PlayerPawn", "ColorRangeStart"},
		{"PlayerPawn", "ColorRangeEnd"},
		{"PlayerPawn", "SpawnMask"},
		{"PlayerPawn", "crouchsprite"},
		{"StaticEventHandler", "Order"},
		{"StaticEventHandler", "IsUiProcessor"},
		{"StaticEventHandler", "RequireMouse"},
	};
	for (const auto& [className, fieldName] : fields)
	{
		// Subclasses see them too: DoomPlayer for the pawn's, Weapon's
		// children for the inventory's.
		PClass* cls = Class(className);
		ASSERT_NE(cls, nullptr) << className;
		PSymbol* symbol = cls->FindSymbol(FName(fieldName), true);
		EXPECT_TRUE(symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField))) << className << "." << fieldName;
	}
	// The ten weapon slots are one array of names.
	auto* slot = static_cast<PField*>(Class("PlayerPawn")->FindSymbol(FName("Slot"), true));
	ASSERT_NE(slot, nullptr);
	EXPECT_EQ(slot->Type->Size, 10 * BuiltinName->Size);
}

TEST_F(ScriptSetTest, EngineHooksHaveTheirExpectedShape)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	// Called by name with (object) or no arguments; a missing one is reported
	// and skipped by the caller, a wrong one is refused.
	const std::pair<const char*, const char*> virtuals[] = {
		{"Object", "OnDestroy"},
		{"Thinker", "OnLoad"},
		{"Weapon", "CheckAddToSlots"},
		{"DehackedPickup", "DetermineType"},
		{"ScreenJobRunner", "OnEvent"},
		{"ScreenJobRunner", "OnTick"},
		{"ScreenJobRunner", "RunFrame"},
		{"ScreenJobRunner", "Validate"},
		{"CustomIntCVar", "ModifyValue"},
		{"CustomFloatCVar", "ModifyValue"},
		{"CustomStringCVar", "ModifyValue"},
		{"CustomBoolCVar", "ModifyValue"},
		{"CustomColorCVar", "ModifyValue"},
		{"StaticEventHandler", "WorldThingSpawned"},
		{"StaticEventHandler", "UiProcess"},
		{"StaticEventHandler", "NetworkCommandProcess"},
		{"StaticEventHandler", "CheckReplacement"},
		{"Actor", "PreMorph"},
		{"Actor", "PreUnmorph"},
		{"Actor", "ObtainInventory"},
		{"PlayerPawn", "PlayDiveOrSurfaceSounds"},
	};
	for (const auto& [className, name] : virtuals)
	{
		PFunction* function = Function(className, name);
		ASSERT_NE(function, nullptr) << className << "." << name;
		ASSERT_GT(function->Variants.Size(), 0u);
		EXPECT_NE(function->Variants[0].Flags & VARF_Virtual, 0u) << className << "." << name << " is not virtual";
		EXPECT_NE(GetVirtualIndex(Class(className), name), ~0u) << className << "." << name;
	}

	// Called by qualified name: static, and the cutscene builder returns
	// nothing.
	PFunction* transition = Function("DoomCutscenes", "BuildMapTransition");
	ASSERT_NE(transition, nullptr);
	EXPECT_EQ(transition->Variants[0].Flags & VARF_Method, 0u);
	EXPECT_EQ(transition->Variants[0].Prototype->ResultTypes.Size(), 0u);
	for (const char* name : {"Init", "AddGenericVideo", "CanWipe"})
	{
		EXPECT_NE(Function("ScreenJobRunner", name), nullptr) << name;
	}

	// Map fixes: Apply (checksum name, map name) on the base itself, so that
	// a map load does not report the base class as lacking one.
	PFunction* apply = Function("LevelPostProcessor", "Apply");
	ASSERT_NE(apply, nullptr);
	const PPrototype* prototype = apply->Variants[0].Prototype;
	ASSERT_EQ(prototype->ArgTypes.Size(), 3u);
	EXPECT_EQ(prototype->ArgTypes[1], BuiltinName);
	EXPECT_EQ(prototype->ArgTypes[2], BuiltinString);

	// Every built-in function the compiler emits calls of.
	for (const char* name : {"BuiltinNew", "BuiltinNewDoom", "BuiltinRandom", "BuiltinFRandom", "BuiltinRandom2",
			 "BuiltinRandomSeed", "BuiltinNameToClass", "BuiltinClassCast", "BuiltinFunctionPtrCast",
			 "BuiltinFindTranslation", "BuiltinCallLineSpecial", "HandleDeprecatedFlags", "CheckDeprecatedFlags",
			 "BAM"})
	{
		PFunction* builtin = FindBuiltinFunction(FName(name));
		ASSERT_NE(builtin, nullptr) << name;
		EXPECT_NE(builtin->Variants[0].Implementation, nullptr) << name;
	}
}

TEST_F(ScriptSetTest, EventHandlerBaseListensToNothing)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class Ticking : StaticEventHandler
{
	int ticks;
	override void WorldTick() { ticks++; }
	override bool InputProcess(InputEvent e) { ticks++; return ticks > 1; }
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	// The dispatch skips handlers whose event body is empty; the base's
	// bodies must read as empty, or every handler would be called for every
	// event.
	auto* base = static_cast<DStaticEventHandler*>(Class("StaticEventHandler")->CreateNew());
	auto* ticking = static_cast<DStaticEventHandler*>(Class("Ticking")->CreateNew());
	for (int i = 0; i < int(EventScript::Count); i++)
	{
		const auto event = EventScript(i);
		SCOPED_TRACE(EventScriptName(event));
		EXPECT_FALSE(base->Overrides(event));
		EXPECT_EQ(ticking->Overrides(event), event == EventScript::WorldTick || event == EventScript::InputProcess);
	}
	base->Destroy();
	ticking->Destroy();
}

TEST_F(ScriptSetTest, ScriptUtilFindsEveryFunctionTheInterpretersCall)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	PClass::bVMOperational = true;
	PrintCapture capture;
	// A null activator with nothing to give or take: every function must be
	// found and return without touching an actor.
	try
	{
		EXPECT_EQ(ScriptUtil::Exec(FName("ClearInventory"), ScriptUtil::Pointer, nullptr, ScriptUtil::End), 0);
		EXPECT_EQ(ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, nullptr, ScriptUtil::Int,
					  int(FName("Clip").GetIndex()), ScriptUtil::Int, 10, ScriptUtil::End),
			0);
		EXPECT_EQ(ScriptUtil::Exec(FName("TakeInventory"), ScriptUtil::Pointer, nullptr, ScriptUtil::Int,
					  int(FName("Clip").GetIndex()), ScriptUtil::Int, 10, ScriptUtil::End),
			0);
		EXPECT_EQ(ScriptUtil::Exec(FName("SetWeapon"), ScriptUtil::Pointer, nullptr, ScriptUtil::Class,
					  Class("Weapon"), ScriptUtil::End),
			0);
		EXPECT_EQ(ScriptUtil::Exec(FName("SetMarineWeapon"), ScriptUtil::Pointer, nullptr, ScriptUtil::Pointer,
					  nullptr, ScriptUtil::Int, 0, ScriptUtil::Int, 0, ScriptUtil::End),
			0);
		EXPECT_EQ(ScriptUtil::Exec(FName("SetMarineSprite"), ScriptUtil::Pointer, nullptr, ScriptUtil::Pointer,
					  nullptr, ScriptUtil::Int, 0, ScriptUtil::Class, Class("Actor"), ScriptUtil::End),
			0);
		EXPECT_EQ(ScriptUtil::Exec(FName("PlayerAmmo"), ScriptUtil::Pointer, nullptr, ScriptUtil::Class,
					  Class("Ammo"), ScriptUtil::Int, INT_MIN, ScriptUtil::End),
			0);
		EXPECT_EQ(ScriptUtil::Exec(FName("MaxPlayerAmmo"), ScriptUtil::Pointer, nullptr, ScriptUtil::Class,
					  Class("Ammo"), ScriptUtil::Int, INT_MIN, ScriptUtil::Int, INT_MIN, ScriptUtil::End),
			0);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take().find("Call to undefined function"), std::string::npos);
}

TEST_F(ScriptSetTest, PositionRecordsAreScriptValuesOfTheEngineRecord)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class MyMover : Actor
{
	static int KeepRecord()
	{
		FCheckPosition tm;
		int made = tm.PushTime + (tm.DoRipping ? 100 : 0);
		tm.PushTime = 5;
		tm.floorz = 2.5;
		tm.ClearLastRipped();
		return made + tm.PushTime + int(tm.floorz * 2);
	}
}

class MyShy : Actor
{
	override bool CanCollideWith(Actor other, bool passive)
	{
		return passive;
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	PStruct* record = NewStruct(FName("FCheckPosition"), nullptr, false);
	EXPECT_EQ(record->Size, sizeof(FCheckPosition));
	PFunction* keep = Function("MyMover", "KeepRecord");
	ASSERT_NE(keep, nullptr);
	int kept = -1;
	VMReturn ret(&kept);
	VMCall(keep->Variants[0].Implementation, nullptr, 0, &ret, 1);
	EXPECT_EQ(kept, 10);

	// The collision hook reaches a class's override, asked actively first.
	auto* shy = static_cast<AActor*>(Class("MyShy")->CreateNew());
	auto* plain = static_cast<AActor*>(Class("MyMover")->CreateNew());
	EXPECT_FALSE(P_CanCollideWith(shy, plain));
	EXPECT_TRUE(P_CanCollideWith(plain, shy));
}

TEST_F(ScriptSetTest, AddOnActorUsesRandomJumpsSpecialsAndNew)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class MyRoller : Actor
{
	static int Roll()
	{
		return random[MyRNG](1, 6);
	}

	static int OpenDoor()
	{
		return Door_Open(1, 16);
	}

	static Thinker MakeThinker()
	{
		return new("Thinker");
	}

	static String Describe(int rolled)
	{
		String text = String.Format("rolled %d of %s", rolled, "six");
		return text.Left(8) .. text.Mid(text.IndexOf("of") - 1);
	}

	action state JumpSometimes()
	{
		return A_Jump(128, "Spawn");
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	EXPECT_EQ(units.back()->units, 2);
	ASSERT_NE(Function("MyRoller", "JumpSometimes"), nullptr);

	auto call = [&](const char* name, auto* result) { CallStatic("MyRoller", name, result); };
	for (int i = 0; i < 20; i++)
	{
		int rolled = 0;
		call("Roll", &rolled);
		EXPECT_GE(rolled, 1);
		EXPECT_LE(rolled, 6);
	}

	PFunction* describe = Function("MyRoller", "Describe");
	ASSERT_NE(describe, nullptr);
	FString described;
	VMValue rolledFour(4);
	VMReturn describedReturn(&described);
	VMCall(describe->Variants[0].Implementation, &rolledFour, 1, &describedReturn, 1);
	EXPECT_STREQ(described.GetChars(), "rolled 4 of six");

	// The special named in the body is called through the engine's line
	// special entry, held among the function's address constants; with no
	// level loaded (a menu or the title) it does nothing and answers 0.
	auto* code = dynamic_cast<VMScriptFunction*>(Function("MyRoller", "OpenDoor")->Variants[0].Implementation);
	ASSERT_NE(code, nullptr);
	VMFunction* special = FindBuiltinFunction(FName("BuiltinCallLineSpecial"))->Variants[0].Implementation;
	bool callsSpecial = false;
	for (unsigned i = 0; i < code->NumKonstA; i++)
	{
		callsSpecial |= code->AddressConstants[i] == special;
	}
	EXPECT_TRUE(callsSpecial);
	currentVMLevel = nullptr;
	int opened = -1;
	call("OpenDoor", &opened);
	EXPECT_EQ(opened, 0);

	// A thinker needs a level to live in: without one the script is ended
	// with a message instead of leaving a thinker no level owns.
	// The VM prints the reason as the abort leaves the native.
	void* made = nullptr;
	PrintCapture capture;
	try
	{
		call("MakeThinker", &made);
		ADD_FAILURE() << "a thinker was made without a level";
	}
	catch (const CVMAbortException&)
	{
	}
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Cannot create thinkers with 'new' while no level is loaded"), std::string::npos) << printed;
	EXPECT_EQ(made, nullptr);
}

TEST_F(ScriptSetTest, AddOnUsesDynamicArraysMapsDictionariesAndDestroyedObjects)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class ArrayUser
{
	static int Numbers()
	{
		Array<int> values;
		values.Push(5);
		values.Push(7);
		values.Push(9);
		values.Delete(0);
		values.Insert(1, 8);
		int sum = 0;
		for (int i = 0; i < values.Size(); i++)
		{
			sum += values[i];
		}
		values.Pop();
		// 2 left, 8 at index 1, a missing value found at the end, 24 summed
		return values.Size() * 1000 + values.Find(8) * 100 + values.Find(42) * 10 + (sum == 24);
	}

	static String Words()
	{
		Array<String> words;
		words.Push("rock");
		words.Push("and");
		words.Insert(0, "stone");
		Array<String> copy;
		copy.Copy(words);
		words.Clear();
		String text = String.Format("%d:", words.Size());
		for (int i = 0; i < copy.Size(); i++)
		{
			text = text .. copy[i];
		}
		return text;
	}

	static double Sizes()
	{
		Array<double> fractions;
		fractions.Resize(4);
		fractions[3] = 0.5;
		Array<int8> bytes;
		bytes.Push(-1);
		return fractions.Size() + fractions[3] + bytes.Size() * 10 + bytes[0] * 100;
	}

	static String Maps()
	{
		Map<Name, int> counts;
		counts.Insert('Imp', 3);
		counts.Insert('Zombie', 5);
		counts.Insert('Imp', 4);
		Map<String, String> words;
		words.Insert("a", "apple");
		int found, absent;
		bool hasZombie;
		[found, hasZombie] = counts.CheckValue('Zombie');
		String text = String.Format("%d %d %d %d %d %s|", counts.CountUsed(), counts.Get('Imp'), counts.CheckKey('Cacodemon'),
			found, hasZombie, words.Get("a"));
		counts.Remove('Imp');
		MapIterator<Name, int> names;
		names.Init(counts);
		while (names.Next())
		{
			text.AppendFormat("%s=%d ", names.GetKey(), names.GetValue());
		}
		Map<int, double> halves;
		halves.Insert(4, 2.0);
		halves.Insert(9, 4.5);
		halves.Remove(4);
		MapIterator<int, double> it;
		it.Init(halves);
		while (it.Next())
		{
			text.AppendFormat("%d=%.1f %d", it.GetKey(), it.GetValue(), counts.CountUsed());
		}
		return text;
	}

	static String Dictionaries()
	{
		let dict = Dictionary.Create();
		dict.Insert("key", "value");
		dict.Insert("gone", "soon");
		dict.Remove("gone");
		let read = Dictionary.FromString(dict.ToString());
		String text = read.At("key") .. "|" .. read.At("gone") .. "|";
		let it = DictionaryIterator.Create(read);
		while (it.Next())
		{
			text = text .. it.Key() .. "=" .. it.Value();
		}
		return text .. "|" .. dict.GetClassName();
	}

	static int Destroyed()
	{
		Array<Object> kept;
		let made = new("ArrayUser");
		kept.Push(made);
		bool before = made.bDestroyed;
		made.Destroy();
		return kept.Size() * 100 + before * 10 + made.bDestroyed;
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	auto call = [&](const char* name, auto* result) { CallStatic("ArrayUser", name, result); };
	int numbers = 0;
	call("Numbers", &numbers);
	EXPECT_EQ(numbers, 2121);
	FString words;
	call("Words", &words);
	EXPECT_STREQ(words.GetChars(), "0:stonerockand");
	double sizes = 0;
	call("Sizes", &sizes);
	EXPECT_DOUBLE_EQ(sizes, 4.5 + 10 - 100);
	FString maps;
	call("Maps", &maps);
	EXPECT_STREQ(maps.GetChars(), "2 4 0 5 1 apple|Zombie=5 9=4.5 1");
	FString dictionaries;
	call("Dictionaries", &dictionaries);
	EXPECT_STREQ(dictionaries.GetChars(), "value||key=value|Dictionary");
	int destroyed = 0;
	call("Destroyed", &destroyed);
	EXPECT_EQ(destroyed, 101);
}

// The map records, the level's tag lookups, the players and the engine's
// globals, read by an add-on as the engine keeps them.
TEST_F(ScriptSetTest, AddOnReadsLevelRecordsPlayersAndGlobals)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class RecordReader play
{
	static String DescribeSector(Sector s)
	{
		return String.Format("%d %.0f %.0f %d %d", s.Index(), -s.floorplane.D * s.floorplane.Normal.Z,
			s.ceilingplane.D, s.lightlevel, s.Level == level);
	}

	static String DescribeLine(Line l)
	{
		return String.Format("%d %d %.0f,%.0f %d %d %d", l.Index(), l.frontsector.Index(), l.v2.p.X, l.v2.p.Y,
			l.backsector == null, l.sidedef[0] == null, l.args[1]);
	}

	static String Tagged(Line l)
	{
		String text;
		int i;
		let tagged = level.CreateSectorTagIterator(7);
		while ((i = tagged.Next()) >= 0) text.AppendFormat("s%d ", i);
		let untagged = level.CreateSectorTagIterator(0);
		while ((i = untagged.Next()) >= 0) text.AppendFormat("u%d ", i);
		let own = level.CreateSectorTagIterator(0, l);
		while ((i = own.Next()) >= 0) text.AppendFormat("f%d ", i);
		text.AppendFormat("c%d c%d ", tagged.NextCompat(true, -1), tagged.NextCompat(true, 1));
		let lines = level.CreateLineIdIterator(5);
		while ((i = lines.Next()) >= 0) text.AppendFormat("l%d ", i);
		return text;
	}

	static String Globals()
	{
		return String.Format("%d %d %d %d %d %d %.2f %c %d %d %s", players[0].health, playeringame[0], playeringame[1],
			players[1].mo == null, deh.MaxSoulsphere, deh.BFGCells, deh.ExplosionAlpha, deh.PlayerSprite[0],
			StatusBar == null, SmallFont == BigFont && SmallFont != null, level.MapName);
	}

	// The level's records reached through its arrays, and a sector's lines.
	static String Arrays()
	{
		String text = String.Format("%d %d %d %d ", level.Sectors.Size(), level.Lines.Size(), level.Sides.Size(),
			level.Vertexes.Size());
		text.AppendFormat("%d %d %d %.0f,%.0f ", level.Sectors[1].lightlevel, level.Sectors[1].Index(),
			level.Lines[6].args[1], level.Vertexes[5].p.X, level.Vertexes[5].p.Y);
		let lines = level.Sectors[1].Lines.Size();
		for (int i = 0; i < lines; i++)
		{
			text.AppendFormat("l%d ", level.Sectors[1].Lines[i].Index());
		}
		return text;
	}

	static String Settings()
	{
		return String.Format("%s %d %s %d %s", players[0].userinfo.GetName(), players[0].userinfo.GetTeam(),
			players[0].GetUserName(), players[0].GetTeam(), players[0].userinfo.GetName(3));
	}

	static void OutOfRange()
	{
		Console.Printf("%d", level.Sectors[2].lightlevel);
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}

	testsupport::LevelBuilder builder;
	builder.AddSector(0, 128);
	builder.AddSector(16, 96);
	builder.Box(0, 0, 64, 64, 0);
	builder.Box(128, 0, 192, 64, 1);
	builder.Finish();
	FLevelLocals& map = builder.level;
	map.MapName = "MAP07";
	map.sectors[1].lightlevel = 160;
	map.lines[6].args[1] = 42;
	map.tagManager.AddSectorTag(1, 7);
	map.tagManager.AddLineID(2, 5);
	map.tagManager.AddLineID(6, 5);
	map.tagManager.HashTags();

	FLevelLocals* savedLevel = Level;
	const DehInfo savedDeh = deh;
	FFont* savedSmall = SmallFont;
	FFont* savedBig = BigFont;
	const int savedHealth = players[0].health;
	const bool savedInGame[2] = {playeringame[0], playeringame[1]};
	Level = &map;
	deh.MaxSoulsphere = 250;
	deh.BFGCells = 41;
	deh.ExplosionAlpha = 0.25;
	players[0].health = 77;
	playeringame[0] = true;
	playeringame[1] = false;
	// Never drawn with: only compared.
	alignas(FFont*) static char fontStandIn[8];
	SmallFont = BigFont = reinterpret_cast<FFont*>(fontStandIn);

	auto call = [&](const char* name, void* argument) {
		FString result;
		PFunction* function = Function("RecordReader", name);
		if (function == nullptr)
		{
			ADD_FAILURE() << name;
			return std::string();
		}
		VMValue param(argument);
		VMReturn ret(&result);
		VMCall(function->Variants[0].Implementation, &param, argument != nullptr ? 1 : 0, &ret, 1);
		return std::string(result.GetChars());
	};
	PrintCapture capture;
	try
	{
		EXPECT_EQ(call("DescribeSector", builder.Sector(1)), "1 16 96 160 1");
		// The second box's bottom wall runs from (192, 0) to (128, 0).
		EXPECT_EQ(call("DescribeLine", builder.Line(6)), "6 1 128,0 1 1 42");
		// Tag 0 with a line means the sector in front of it, once.
		EXPECT_EQ(call("Tagged", builder.Line(2)), "s1 u0 f0 c1 c-1 l2 l6 ");
		EXPECT_EQ(call("Globals", nullptr), "77 1 0 1 250 41 0.25 P 1 1 MAP07");
		const vertex_t& fifth = map.vertexes[5];
		FString arrays;
		// The builder's lines have no sides.
		arrays.Format("2 8 0 %u 160 1 42 %.0f,%.0f ", map.vertexes.Size(), fifth.p.X, fifth.p.Y);
		for (int i = 0; i < map.sectors[1].LinesCount; i++)
		{
			arrays.AppendFormat("l%d ", map.sectors[1].Lines[i]->Index());
		}
		EXPECT_EQ(call("Arrays", nullptr), arrays.GetChars());
		EXPECT_EQ(map.sectors[1].LinesCount, 4);
		testsupport::SetPlayerName(players[0], "Tester");
		testsupport::SetPlayerTeam(players[0], 2);
		EXPECT_EQ(call("Settings", nullptr), "Tester 2 Tester 2 Tes...");
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage() << capture.Take();
	}
	// The arrays are the level's own: an index past them ends the script.
	try
	{
		call("OutOfRange", nullptr);
		ADD_FAILURE() << "read past the level's sectors";
	}
	catch (const CVMAbortException&)
	{
	}
	capture.Take();
	players[0].userinfo.Clear();

	Level = savedLevel;
	deh = savedDeh;
	SmallFont = savedSmall;
	BigFont = savedBig;
	players[0].health = savedHealth;
	playeringame[0] = savedInGame[0];
	playeringame[1] = savedInGame[1];
}

// Items given, taken, dropped, handed over and set through ScriptUtil, in a
// level the actors are spawned into.
TEST_F(ScriptSetTest, ActorsGiveTakeDropAndHandOverInventory)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class TestClip : Ammo
{
	Default
	{
		Inventory.Amount 10;
		Inventory.MaxAmount 200;
		Ammo.DropAmount 5;
		Ammo.BackpackMaxAmount 400;
	}
}

class TestHolder : Actor
{
}

// Its end marks the holder, so a test sees that the effect ended.
class TestPower : Powerup
{
	override void EndEffect()
	{
		if (Owner != null)
		{
			Owner.Health = 7;
		}
	}
}

class TestCharm : Inventory
{
	Default
	{
		+INVENTORY.KEEPDEPLETED;
		Inventory.MaxAmount 5;
	}
}

class TestSeal : Inventory
{
	Default
	{
		+INVENTORY.UNDROPPABLE;
	}
}

class InventoryUser play
{
	static Actor SpawnOne()
	{
		return Actor.Spawn("TestHolder");
	}

	static String GiveAndTake()
	{
		let holder = Actor.Spawn("TestHolder", (32, 32, 0));
		String text;
		text.AppendFormat("%d ", holder.GiveInventory("TestClip", 30));
		text.AppendFormat("%d ", holder.GiveInventory("TestClip", 500));
		let clip = holder.FindInventory("TestClip");
		text.AppendFormat("%d %d %d ", clip.Amount, clip.Owner == holder, clip.bSpecial);
		text.AppendFormat("%d ", holder.TakeInventory("TestClip", 50));
		text.AppendFormat("%d ", clip.Amount);
		text.AppendFormat("%d ", holder.TakeInventory("TestClip", 150, true));
		text.AppendFormat("%d %d", holder.FindInventory("TestClip") == null, holder.Inv == null);
		return text;
	}

	// Given past the class's maximum to one a backpack raised; a kept item
	// taken to none, then cleared with a power and an undroppable item.
	static String KeepAndClear()
	{
		let holder = Actor.Spawn("TestHolder", (32, 32, 0));
		holder.GiveInventory("TestClip", 30);
		let clip = holder.FindInventory("TestClip");
		clip.MaxAmount = 400;
		holder.GiveInventory("TestClip", 300);
		String text = String.Format("%d ", clip.Amount);
		holder.GiveInventory("TestCharm", 3);
		holder.TakeInventory("TestCharm", 3, true);
		let charm = holder.FindInventory("TestCharm");
		text.AppendFormat("%d ", charm != null ? charm.Amount : -1);
		holder.GiveInventory("TestPower", 1);
		holder.GiveInventory("TestSeal", 1);
		ScriptUtil.ClearInventory(holder);
		text.AppendFormat("%d %d %d", holder.Health, holder.FindInventory("TestPower") == null,
			holder.FindInventory("TestSeal") != null);
		return text;
	}

	static String Drop()
	{
		let holder = Actor.Spawn("TestHolder", (32, 32, 0));
		holder.GiveInventory("TestClip", 20);
		let clip = holder.FindInventory("TestClip");
		let part = Inventory(holder.DropInventory(clip, 5));
		String text = String.Format("%d %d %.0f %d ", part.Amount, clip.Amount, part.Pos.Z, part.Owner == null);
		let whole = holder.DropInventory(clip);
		text.AppendFormat("%d %d %d ", whole == clip, clip.Owner == null, holder.FindInventory("TestClip") == null);
		holder.A_DropItem("TestClip");
		holder.A_DropItem("TestClip", 12);
		let it = ThinkerIterator.Create("TestClip");
		Inventory found;
		while ((found = Inventory(it.Next())) != null)
		{
			if (found.bDropped)
			{
				text.AppendFormat("d%d ", found.Amount);
			}
		}
		return text;
	}

	static String HandOver()
	{
		let old = Actor.Spawn("TestHolder");
		let replacement = Actor.Spawn("TestHolder");
		old.GiveInventory("TestClip", 7);
		replacement.ObtainInventory(old);
		let clip = replacement.FindInventory("TestClip");
		String text = String.Format("%d %d %d ", clip.Amount, clip.Owner == replacement, old.Inv == null);
		text.AppendFormat("%d ", ScriptUtil.PlayerAmmo(replacement, "TestClip", 1000));
		text.AppendFormat("%d ", ScriptUtil.MaxPlayerAmmo(replacement, "TestClip", 100, 300));
		text.AppendFormat("%d %d ", clip.Amount, Ammo(clip).BackpackMaxAmount);
		text.AppendFormat("%d ", ScriptUtil.PlayerAmmo(old, "TestClip", 3));
		ScriptUtil.ClearInventory(replacement);
		text.AppendFormat("%d", replacement.Inv == null);
		return text;
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;

	auto call = [&](const char* name) { return CallText("InventoryUser", name); };
	PrintCapture capture;
	try
	{
		// Given up to the maximum, out of the world; taken from outside
		// definitions without a report, then used up from a definition.
		EXPECT_EQ(call("GiveAndTake"), "1 1 200 1 0 0 150 1 1 1");
		// A part dropped as a new item 10 above the dropper, then the whole;
		// items dropped by a dying monster: the class's drop amount or the one given.
		EXPECT_EQ(call("Drop"), "5 15 10 1 1 1 1 d5 d12 ");
		EXPECT_EQ(call("HandOver"), "7 1 1 200 100 100 300 3 1");
		// The held item's maximum caps a gift; a kept item stays with none;
		// clearing ends a power's effect and keeps an undroppable item.
		EXPECT_EQ(call("KeepAndClear"), "330 0 7 1 1");
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	const std::string printed = capture.Take();
	EXPECT_EQ(printed, "");

	room.level().Thinkers.DestroyAllThinkers(false);

	// A menu or title script with no level to spawn into is ended, with the
	// reason, instead of failing the engine's check.
	Level = currentVMLevel = nullptr;
	void* spawned = nullptr;
	try
	{
		VMReturn ret(&spawned);
		VMCall(Function("InventoryUser", "SpawnOne")->Variants[0].Implementation, nullptr, 0, &ret, 1);
		ADD_FAILURE() << "an actor was spawned without a level";
	}
	catch (const CVMAbortException&)
	{
	}
	EXPECT_NE(capture.Take().find("Cannot spawn actors while no level is loaded"), std::string::npos);
	EXPECT_EQ(spawned, nullptr);
}

// The engine's services that are no actor's, called from an add-on the way
// mods call them: lumps, states, translations, rotations and texts.
TEST_F(ScriptSetTest, AddOnCallsTheEngineServices)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class ServiceUser
{
	static String Lumps()
	{
		int lump = Wads.CheckNumForFullName("fennic.txt");
		String text = String.Format("%d %d %s ", lump >= 0, Wads.GetNumLumps() > lump, Wads.GetLumpFullName(lump));
		text.AppendFormat("%d ", Wads.GetLumpLength(lump) == Wads.ReadLump(lump).Length());
		text.AppendFormat("%d ", Wads.GetContainerName(Wads.GetLumpContainer(lump)).IndexOf("addon.pk3") >= 0);
		text.AppendFormat("%d %d", Wads.FindLumpFullName("fennic/core/marine.fs") >= 0,
			Wads.CheckNumForFullName("no/such/lump") );
		return text;
	}

	static String StateInfo()
	{
		let spawn = GetDefaultByType("DoomPlayer").SpawnState;
		let see = GetDefaultByType("DoomPlayer").SeeState;
		return String.Format("%d %d %d %d %d %d %d", spawn.Tics, see.Tics, see.Frame, spawn.NextState == spawn,
			spawn.DistanceTo(see), see.InStateSequence(see), spawn.InStateSequence(see));
	}

	// A position saved and gone back to, and a block walked to its brace.
	static String Scan()
	{
		let sc = new("ScriptScanner");
		sc.OpenString("test", "alpha beta { gamma delta } omega");
		sc.MustGetString();
		ScriptSavedPos pos;
		sc.SavePos(pos);
		sc.MustGetString();
		String text = sc.GetStringContents() .. " ";
		sc.RestorePos(pos);
		sc.MustGetString();
		text = text .. sc.GetStringContents() .. " ";
		ScriptSavedPos braces;
		sc.StartBraces(braces);
		while (!sc.FoundEndBrace(braces))
		{
			sc.MustGetString();
			if (sc.GetStringContents() != "}")
			{
				text = text .. sc.GetStringContents() .. " ";
			}
		}
		sc.MustGetString();
		return text .. sc.GetStringContents();
	}

	static String TeamColors()
	{
		String text = String.Format("%d", Teams.Size());
		for (int i = 0; i < Teams.Size(); i++)
		{
			text.AppendFormat(" %x", int(Teams[i].GetPlayerColor()));
		}
		return text;
	}

	static String Values()
	{
		Quat q = QuatStruct.FromAngles(90, 0, 0);
		return String.Format("%d %.3f %.3f %s %d", Translation.MakeID(3, 5), q.Z, q.W,
			StringTable.Localize("plain", false), DamageTypeDefinition.IgnoreArmor('None'));
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	PClass::bVMOperational = true;
	auto call = [&](const char* name) { return CallText("ServiceUser", name); };
	PrintCapture capture;
	try
	{
		EXPECT_EQ(call("Lumps"), "1 1 fennic.txt 1 1 1 -1");
		// Spawn loops on itself; See runs four frames of 4 tics from A.
		EXPECT_EQ(call("StateInfo"), "-1 4 0 1 1 1 0");
		FString values;
		values.Format("%d 0.707 0.707 plain 0", TRANSLATION(3, 5));
		EXPECT_EQ(call("Values"), values.GetChars());
		EXPECT_EQ(call("Scan"), "beta beta gamma delta omega");
		const unsigned savedTeams = Teams.Size();
		Teams.Resize(savedTeams + 2);
		Teams[savedTeams].mPlayerColor = 0x102030;
		Teams[savedTeams + 1].mPlayerColor = 0xa0b0c0;
		std::string expected = std::to_string(savedTeams + 2);
		for (unsigned i = 0; i < Teams.Size(); i++)
		{
			char color[16];
			snprintf(color, sizeof(color), " %x", unsigned(Teams[i].mPlayerColor));
			expected += color;
		}
		EXPECT_EQ(call("TeamColors"), expected);
		Teams.Resize(savedTeams);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage() << capture.Take();
	}
}

// A player pawn and map-script marines in a level, for the functions the
// map-script interpreters and the cheats call by name.
class PlayerScriptTest : public ScriptSetTest
{
protected:
	void SetUp() override
	{
		ScriptSetTest::SetUp();
		CompileEngineSet({{"fennic.txt", R"(version "4.14"
class TestGun : Weapon
{
	States
	{
	Spawn:
		PISG A -1;
		Stop;
	}
}
class TestShells : Ammo
{
	Default
	{
		Inventory.Amount 4;
		Inventory.MaxAmount 50;
		Ammo.BackpackAmount 10;
		Ammo.BackpackMaxAmount 100;
		Inventory.InterHubAmount 20;
	}
}
class TestGun2 : Weapon
{
	States
	{
	Spawn:
		SHOT A -1;
		Stop;
	}
}
class TestGun3 : Weapon
{
	States
	{
	Spawn:
		MGUN A -1;
		Stop;
	}
}
class TestCharm : Inventory
{
	Default
	{
		+INVENTORY.INVBAR
	}
}
class TestCharm2 : TestCharm
{
}
class TestKey : Key
{
	Default
	{
		Inventory.InterHubAmount 0;
	}
	States
	{
	Spawn:
		BKEY A -1;
		Stop;
	}
}
class TestMarine : ScriptedMarine
{
}
class TestBystander : Actor
{
}
class Placer play
{
	static Actor Place(class<Actor> type, int tid)
	{
		let thing = Actor.Spawn(type);
		thing.ChangeTid(tid);
		return thing;
	}
}
)"}});
		if (HasFatalFailure())
		{
			return;
		}
		// The start-up's list of actor classes, which the cheats walk.
		CollectActorClasses();
		room.emplace();
		pawn = Place("DoomPlayer", 0);
		ASSERT_NE(pawn, nullptr);
		pawn->player = &players[0];
		players[0].mo = pawn;
		players[0].health = pawn->health;
		players[0].ReadyWeapon = nullptr;
		players[0].PendingWeapon = WP_NOCHANGE;
	}

	void TearDown() override
	{
		if (pawn != nullptr)
		{
			pawn->player = nullptr;
		}
		players[0].mo = nullptr;
		players[0].ReadyWeapon = nullptr;
		players[0].PendingWeapon = nullptr;
		players[0].health = 0;
		room.reset();
		AllActorClasses.Clear();
		ScriptSetTest::TearDown();
	}

	AActor* Place(const char* type, int tid)
	{
		PFunction* place = Function("Placer", "Place");
		if (place == nullptr)
		{
			ADD_FAILURE() << "no Placer.Place";
			return nullptr;
		}
		void* placed = nullptr;
		VMValue args[] = {VMValue(static_cast<void*>(Class(type))), VMValue(tid)};
		VMReturn ret(&placed);
		VMCall(place->Variants[0].Implementation, args, 2, &ret, 1);
		return static_cast<AActor*>(placed);
	}

	static int& IntVariable(AActor* actor, const char* name)
	{
		return *static_cast<int*>(actor->ScriptVar(FName(name), nullptr));
	}

	AActor* Held(AActor* holder, const char* type) { return holder->FindInventory(FName(type), false); }

	std::optional<testsupport::ScriptRoom> room;
	AActor* pawn = nullptr;
};

TEST_F(PlayerScriptTest, ScriptUtilSelectsWeaponsAndArmsMarines)
{
	if (HasFatalFailure())
	{
		return;
	}
	player_t& player = players[0];
	auto setWeapon = [&](AActor* activator) {
		return ScriptUtil::Exec(FName("SetWeapon"), ScriptUtil::Pointer, activator, ScriptUtil::Class, Class("TestGun"),
			ScriptUtil::End);
	};
	AActor* marine = Place("TestMarine", 0);
	AActor* bystander = Place("TestBystander", 7);
	AActor* tagged[] = {Place("TestMarine", 7), Place("TestMarine", 7)};
	PrintCapture capture;
	try
	{
		// Only a weapon the player holds is selected.
		EXPECT_EQ(setWeapon(pawn), 0);
		EXPECT_EQ(player.PendingWeapon, WP_NOCHANGE);
		EXPECT_EQ(setWeapon(nullptr), 0);
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName("TestGun").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		AActor* gun = Held(pawn, "TestGun");
		ASSERT_NE(gun, nullptr);
		EXPECT_EQ(setWeapon(pawn), 1);
		EXPECT_EQ(player.PendingWeapon, gun);
		// The weapon already up: a pending switch is called off.
		player.ReadyWeapon = gun;
		EXPECT_EQ(setWeapon(pawn), 1);
		EXPECT_EQ(player.PendingWeapon, WP_NOCHANGE);
		// An actor without a player holds no weapon to select.
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, marine, ScriptUtil::Int,
			int(FName("TestGun").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		EXPECT_EQ(setWeapon(marine), 0);

		struct MarineCase
		{
			AActor* activator;
			int tid;
			int weapon;
			int changed;
			int marineWeapon;   // of the activator marine
			int taggedWeapon;   // of both tagged marines
		};
		const MarineCase cases[] = {
			{marine, 0, 5, 1, 5, 0},
			{bystander, 0, 6, 0, 5, 0},
			{nullptr, 0, 6, 0, 5, 0},
			// A thing id picks the marines of that id, not the activator or
			// the other things of the id.
			{marine, 7, 8, 2, 5, 8},
			// A number outside the weapons changes nothing of a marine.
			{marine, 0, 99, 1, 5, 8},
		};
		for (const MarineCase& c : cases)
		{
			EXPECT_EQ(ScriptUtil::Exec(FName("SetMarineWeapon"), ScriptUtil::Pointer, Level, ScriptUtil::Pointer,
						  c.activator, ScriptUtil::Int, c.tid, ScriptUtil::Int, c.weapon, ScriptUtil::End),
				c.changed)
				<< c.tid << " " << c.weapon;
			EXPECT_EQ(IntVariable(marine, "CurrentWeapon"), c.marineWeapon) << c.weapon;
			for (AActor* other : tagged)
			{
				EXPECT_EQ(IntVariable(other, "CurrentWeapon"), c.taggedWeapon) << c.weapon;
			}
		}

		auto sprite = [&](AActor* activator, int tid, PClass* type) {
			return ScriptUtil::Exec(FName("SetMarineSprite"), ScriptUtil::Pointer, Level, ScriptUtil::Pointer, activator,
				ScriptUtil::Int, tid, ScriptUtil::Class, type, ScriptUtil::End);
		};
		auto source = [](AActor* actor) { return *static_cast<PClass**>(actor->ScriptVar(FName("SpriteSource"), nullptr)); };
		EXPECT_EQ(sprite(marine, 0, Class("DoomPlayer")), 1);
		EXPECT_EQ(source(marine), Class("DoomPlayer"));
		EXPECT_EQ(sprite(bystander, 0, Class("DoomPlayer")), 0);
		EXPECT_EQ(sprite(marine, 0, nullptr), 0);
		EXPECT_EQ(source(marine), Class("DoomPlayer"));
		EXPECT_EQ(sprite(nullptr, 7, Class("TestBystander")), 2);
		EXPECT_EQ(source(tagged[1]), Class("TestBystander"));
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(PlayerScriptTest, ScriptUtilReadsAndSetsAmmunition)
{
	if (HasFatalFailure())
	{
		return;
	}
	const int keep = INT_MIN;
	auto ammo = [&](AActor* activator, int amount) {
		return ScriptUtil::Exec(FName("PlayerAmmo"), ScriptUtil::Pointer, activator, ScriptUtil::Class,
			Class("TestShells"), ScriptUtil::Int, amount, ScriptUtil::End);
	};
	auto maximum = [&](AActor* activator, int maxAmount, int backpackMax) {
		return ScriptUtil::Exec(FName("MaxPlayerAmmo"), ScriptUtil::Pointer, activator, ScriptUtil::Class,
			Class("TestShells"), ScriptUtil::Int, maxAmount, ScriptUtil::Int, backpackMax, ScriptUtil::End);
	};
	AActor* other = Place("TestBystander", 0);
	PrintCapture capture;
	try
	{
		EXPECT_EQ(ammo(pawn, keep), 0);
		EXPECT_EQ(ammo(pawn, 30), 30);
		EXPECT_EQ(ammo(pawn, 80), 50);
		EXPECT_EQ(ammo(pawn, -5), 0);
		EXPECT_NE(Held(pawn, "TestShells"), nullptr) << "an emptied clip stays held";
		EXPECT_EQ(ammo(nullptr, 30), 0);
		EXPECT_EQ(maximum(pawn, keep, keep), 50);
		EXPECT_EQ(ammo(pawn, 40), 40);
		EXPECT_EQ(maximum(pawn, 20, 70), 20);
		EXPECT_EQ(ammo(pawn, keep), 20);
		EXPECT_EQ(IntVariable(Held(pawn, "TestShells"), "BackpackMaxAmount"), 70);
		// Not held: a query gives 0, a new maximum adds the ammunition empty.
		EXPECT_EQ(maximum(other, keep, keep), 0);
		EXPECT_EQ(Held(other, "TestShells"), nullptr);
		EXPECT_EQ(maximum(other, 60, keep), 60);
		EXPECT_EQ(ammo(other, keep), 0);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}

// The give, take and set-inventory cheats run the pawn's script functions.
TEST_F(PlayerScriptTest, CheatsGiveAndTakeThroughThePawn)
{
	if (HasFatalFailure())
	{
		return;
	}
	player_t& player = players[0];
	auto amount = [&](const char* type) {
		AActor* item = Held(pawn, type);
		return item != nullptr ? IntVariable(item, "Amount") : -1;
	};
	PrintCapture capture;
	try
	{
		pawn->health = player.health = 10;
		cht_Give(&player, "health", 0);
		EXPECT_EQ(pawn->health, 100);
		cht_Give(&player, "health", 25);
		EXPECT_EQ(pawn->health, 125);
		EXPECT_EQ(player.health, 125);

		// The backpack raises the capacity and adds its amount, also to
		// ammunition not held before.
		cht_Give(&player, "backpack", 1);
		ASSERT_NE(Held(pawn, "TestShells"), nullptr);
		EXPECT_EQ(amount("TestShells"), 10);
		EXPECT_EQ(IntVariable(Held(pawn, "TestShells"), "MaxAmount"), 100);
		cht_Give(&player, "ammo", 1);
		EXPECT_EQ(amount("TestShells"), 100);
		cht_Give(&player, "weapons", 1);
		EXPECT_EQ(amount("TestGun"), 1);
		EXPECT_EQ(Held(pawn, "Sigil"), nullptr) << "a class without a look of its own is no weapon to give";
		cht_Give(&player, "keys", 1);
		EXPECT_EQ(amount("TestKey"), 1);
		EXPECT_EQ(capture.Take(), "");
		cht_Give(&player, "NoSuchItem", 1);
		EXPECT_EQ(capture.Take(), "Unknown item \"NoSuchItem\"\n");

		cht_Take(&player, "backpack", 1);
		EXPECT_EQ(IntVariable(Held(pawn, "TestShells"), "MaxAmount"), 50);
		EXPECT_EQ(amount("TestShells"), 50);
		cht_Take(&player, "ammo", 1);
		EXPECT_EQ(amount("TestShells"), 0);
		cht_Take(&player, "keys", 1);
		EXPECT_EQ(Held(pawn, "TestKey"), nullptr);
		cht_Take(&player, "health", 25);
		EXPECT_EQ(pawn->health, 100);

		cht_SetInv(&player, "TestShells", 500, false);
		EXPECT_EQ(amount("TestShells"), 50);
		cht_SetInv(&player, "TestShells", 500, true);
		EXPECT_EQ(amount("TestShells"), 500);
		cht_SetInv(&player, "TestShells", 0, false);
		EXPECT_EQ(Held(pawn, "TestShells"), nullptr);

		player.ReadyWeapon = Held(pawn, "TestGun");
		cht_Takeweaps(&player);
		EXPECT_EQ(Held(pawn, "TestGun"), nullptr);
		EXPECT_EQ(player.ReadyWeapon, nullptr);
		EXPECT_EQ(player.PendingWeapon, WP_NOCHANGE);

		EXPECT_STREQ(cht_Morph(&player, Class("DoomPlayer"), false).GetChars(), "Morphing is not available");
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

// The functions the engine calls by name on a player's pawn and its items,
// with the arguments the engine passes (self included) and the results it
// reads.
TEST_F(PlayerScriptTest, PawnAndItemHooksTakeTheEngineArguments)
{
	if (HasFatalFailure())
	{
		return;
	}
	struct Hook
	{
		const char* className;
		const char* name;
		unsigned arguments;
		unsigned results;
	};
	const Hook hooks[] = {
		{"PlayerPawn", "PlayerThink", 1, 0},
		{"PlayerPawn", "PlayIdle", 1, 0},
		{"PlayerPawn", "BringUpWeapon", 1, 0},
		{"PlayerPawn", "GiveDefaultInventory", 1, 0},
		{"PlayerPawn", "GiveDeathmatchInventory", 1, 0},
		{"PlayerPawn", "FilterCoopRespawnInventory", 3, 0},
		{"PlayerPawn", "OnRespawn", 1, 0},
		{"PlayerPawn", "ResetAirSupply", 2, 1},
		{"PlayerPawn", "PlayerFinishLevel", 3, 0},
		{"PlayerPawn", "Travelled", 1, 0},
		{"PlayerPawn", "DropWeapon", 1, 0},
		{"PlayerPawn", "AutoUseHealth", 2, 0},
		{"PlayerPawn", "AutoUseStrifeHealth", 1, 0},
		{"PlayerPawn", "PickWeapon", 3, 1},
		{"PlayerPawn", "PickNextWeapon", 1, 1},
		{"PlayerPawn", "PickPrevWeapon", 1, 1},
		{"PlayerPawn", "InvNext", 1, 0},
		{"PlayerPawn", "InvPrev", 1, 0},
		{"PlayerPawn", "GetFlechetteItem", 1, 1},
		{"PlayerPawn", "CheatGive", 3, 0},
		{"PlayerPawn", "CheatTake", 3, 0},
		{"PlayerPawn", "CheatTakeInv", 4, 0},
		{"PlayerPawn", "CheatTakeWeaps", 1, 0},
		{"PlayerPawn", "CheatMorph", 3, 1},
		{"Inventory", "Travelled", 1, 0},
		{"Inventory", "OwnerDied", 1, 0},
		{"Inventory", "DoEffect", 1, 0},
		{"Inventory", "ModifyDamage", 8, 0},
		{"Inventory", "AbsorbDamage", 7, 0},
		{"Inventory", "AlterWeaponSprite", 3, 0},
	};
	for (const Hook& hook : hooks)
	{
		PFunction* function = Function(hook.className, hook.name);
		ASSERT_NE(function, nullptr) << hook.className << "." << hook.name;
		const PPrototype* prototype = function->Variants[0].Prototype;
		EXPECT_EQ(prototype->ArgTypes.Size(), hook.arguments) << hook.name;
		EXPECT_EQ(prototype->ResultTypes.Size(), hook.results) << hook.name;
		EXPECT_NE(function->Variants[0].Flags & VARF_Virtual, 0u) << hook.className << "." << hook.name;
		EXPECT_NE(GetVirtualIndex(Class(hook.className), hook.name), ~0u) << hook.className << "." << hook.name;
	}
	PFunction* sigil = Function("Sigil", "GiveSigilPiece");
	ASSERT_NE(sigil, nullptr);
	EXPECT_EQ(sigil->Variants[0].Flags & VARF_Method, 0u);
	EXPECT_EQ(sigil->Variants[0].Prototype->ArgTypes.Size(), 1u);
	EXPECT_EQ(sigil->Variants[0].Prototype->ResultTypes.Size(), 1u);
}

// Weapon choice, weapon switching, the inventory bar and leaving a level,
// as the pawn's script does them.
TEST_F(PlayerScriptTest, PawnSwitchesWeaponsAndWalksItsInventory)
{
	if (HasFatalFailure())
	{
		return;
	}
	player_t& player = players[0];
	auto actorClass = [&](const char* name) { return static_cast<PClassActor*>(Class(name)); };
	FWeaponSlots savedSlots = player.weapons;
	player.weapons.Clear();
	player.weapons.Slots[2].AddWeapon(actorClass("TestGun"));
	player.weapons.Slots[2].AddWeapon(actorClass("TestGun2"));
	player.weapons.Slots[3].AddWeapon(actorClass("TestGun3"));
	auto callItem = [&](const char* name, std::vector<VMValue> args) {
		args.insert(args.begin(), VMValue(static_cast<DObject*>(pawn)));
		void* item = nullptr;
		VMReturn ret(&item);
		VMCall(Function("PlayerPawn", name)->Variants[0].Implementation, args.data(), int(args.size()), &ret, 1);
		return static_cast<AActor*>(item);
	};
	auto call = [&](const char* name) {
		VMValue self(static_cast<DObject*>(pawn));
		VMCall(Function("PlayerPawn", name)->Variants[0].Implementation, &self, 1, nullptr, 0);
	};
	PrintCapture capture;
	try
	{
		for (const char* gun : {"TestGun", "TestGun3"})
		{
			ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
				int(FName(gun).GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		}
		AActor* gun = Held(pawn, "TestGun");
		AActor* gun3 = Held(pawn, "TestGun3");
		ASSERT_NE(gun, nullptr);
		ASSERT_NE(gun3, nullptr);

		// A slot is walked from its end, skipping what is not held, and
		// from below the weapon in hand when that one is in the slot.
		EXPECT_EQ(callItem("PickWeapon", {VMValue(2), VMValue(1)}), gun);
		player.ReadyWeapon = gun;
		EXPECT_EQ(callItem("PickWeapon", {VMValue(2), VMValue(1)}), gun);
		EXPECT_EQ(callItem("PickWeapon", {VMValue(3), VMValue(1)}), gun3);
		EXPECT_EQ(callItem("PickWeapon", {VMValue(5), VMValue(1)}), gun) << "an empty slot keeps the weapon in hand";
		EXPECT_EQ(callItem("PickNextWeapon", {}), gun3);
		player.ReadyWeapon = gun3;
		EXPECT_EQ(callItem("PickPrevWeapon", {}), gun);
		EXPECT_EQ(callItem("PickNextWeapon", {}), gun) << "the walk wraps round";

		// Bringing up: the pending weapon goes into the hands.
		player.PendingWeapon = gun;
		P_BringUpWeapon(&player);
		EXPECT_EQ(player.ReadyWeapon, gun);
		EXPECT_EQ(player.PendingWeapon, WP_NOCHANGE);
		P_BringUpWeapon(&player);
		EXPECT_EQ(player.ReadyWeapon, gun);

		// The inventory bar walks the held items that belong on it, and
		// wraps round; weapons, ammunition and keys stay off it.
		for (const auto& [type, amount] :
			{std::pair{"TestShells", 30}, {"TestCharm", 1}, {"TestKey", 1}, {"TestCharm2", 1}})
		{
			ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
				int(FName(type).GetIndex()), ScriptUtil::Int, amount, ScriptUtil::End);
		}
		std::vector<AActor*> bar;
		for (AActor* item = pawn->Inv; item != nullptr; item = item->Inv)
		{
			if (item->IsKindOf(Class("TestCharm")))
			{
				bar.push_back(item);
			}
		}
		ASSERT_EQ(bar.size(), 2u);
		auto selected = [&]() { return *static_cast<AActor**>(pawn->ScriptVar(FName("InvSel"), nullptr)); };
		for (const auto& [step, expected] : {std::pair{"InvNext", 0}, {"InvNext", 1}, {"InvNext", 0}, {"InvPrev", 1},
				 {"InvPrev", 0}})
		{
			call(step);
			EXPECT_EQ(selected(), bar[size_t(expected)]) << step;
		}

		// The flechette is the class's own kind, when held.
		EXPECT_EQ(callItem("GetFlechetteItem", {}), nullptr);
		*static_cast<PClass**>(pawn->ScriptVar(FName("FlechetteType"), nullptr)) = Class("TestShells");
		EXPECT_EQ(callItem("GetFlechetteItem", {}), Held(pawn, "TestShells"));

		// Air: the level's supply in whole breaths from now; true when the
		// player was out of it.
		room->level().maptime = 100;
		room->level().airsupply = 700;
		player.air_finished = 50;
		int drowning = 0;
		VMValue airArgs[] = {VMValue(static_cast<DObject*>(pawn)), VMValue(1)};
		VMReturn airRet(&drowning);
		VMCall(Function("PlayerPawn", "ResetAirSupply")->Variants[0].Implementation, airArgs, 2, &airRet, 1);
		EXPECT_EQ(drowning, 1);
		EXPECT_EQ(player.air_finished, 800);

		// Leaving the hub leaves behind what may not cross it; within the
		// hub everything stays.
		player.damagecount = 5;
		G_PlayerFinishLevel(0, FINISH_SameHub, 0);
		EXPECT_EQ(player.damagecount, 0);
		EXPECT_NE(Held(pawn, "TestKey"), nullptr);
		EXPECT_EQ(IntVariable(Held(pawn, "TestShells"), "Amount"), 30);
		G_PlayerFinishLevel(0, FINISH_NextHub, 0);
		EXPECT_EQ(Held(pawn, "TestKey"), nullptr);
		EXPECT_EQ(IntVariable(Held(pawn, "TestShells"), "Amount"), 20);

		// A tic of thinking: the inventory bar's timer runs down, and a use
		// key no longer held is released.
		player.inventorytics = 3;
		player.usedown = true;
		player.cmd.ucmd.buttons = 0;
		call("PlayerThink");
		EXPECT_EQ(player.inventorytics, 2);
		EXPECT_FALSE(player.usedown);

		// A dying player's weapon goes down but stays held and in hand: the
		// status bar still counts its ammunition.
		player.ReadyWeapon = gun;
		call("DropWeapon");
		EXPECT_EQ(player.ReadyWeapon, gun);
		EXPECT_EQ(Held(pawn, "TestGun"), gun);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
	player.weapons = savedSlots;
}

// The power cheats start a power with its effect on the player and end the
// effect when they take the power again: invulnerability protects and fixes
// the inverted colormap while it lasts, the visor fixes the light level.
// Taken away, the power once left its colormap on the view for good.
TEST_F(PlayerScriptTest, PowerCheatsStartAndEndThePowersEffects)
{
	if (HasFatalFailure())
	{
		return;
	}
	player_t& player = players[0];
	static FActorHook doEffect("DoEffect", "Inventory");
	auto tic = [&](const char* power) {
		AActor* item = Held(pawn, power);
		ASSERT_NE(item, nullptr) << power << " not held";
		doEffect.Call(item, nullptr, 0, nullptr, 0);
	};
	PrintCapture capture;
	try
	{
		player.fixedcolormap = player.fixedlightlevel = -1;
		cht_DoCheat(&player, CHT_POWERINVULNERABLE);
		EXPECT_EQ(Held(pawn, "InvulnerabilitySphere"), nullptr) << "the giver is used, not held";
		tic("PowerInvulnerable");
		EXPECT_EQ(player.fixedcolormap, 0) << "the inverted map";
		EXPECT_NE(pawn->flags2 & MF2_INVULNERABLE, 0u);
		cht_DoCheat(&player, CHT_POWERINVULNERABLE);
		EXPECT_EQ(Held(pawn, "PowerInvulnerable"), nullptr);
		EXPECT_EQ(player.fixedcolormap, -1);
		EXPECT_EQ(pawn->flags2 & MF2_INVULNERABLE, 0u);

		cht_DoCheat(&player, CHT_POWERLIGHTAMP);
		tic("PowerLightAmp");
		EXPECT_EQ(player.fixedlightlevel, 1);
		cht_DoCheat(&player, CHT_POWERLIGHTAMP);
		EXPECT_EQ(player.fixedlightlevel, -1);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

// Each sigil cheat adds a piece, up to five; the next one takes the sigil.
TEST_F(PlayerScriptTest, SigilCheatCountsPieces)
{
	if (HasFatalFailure())
	{
		return;
	}
	player_t& player = players[0];
	PrintCapture capture;
	try
	{
		for (int pieces = 1; pieces <= 5; pieces++)
		{
			cht_DoCheat(&player, CHT_SIGIL);
			AActor* sigil = Held(pawn, "Sigil");
			ASSERT_NE(sigil, nullptr) << pieces;
			EXPECT_EQ(sigil->health, pieces);
			EXPECT_EQ(IntVariable(sigil, "NumPieces"), pieces);
			EXPECT_EQ(player.PendingWeapon, sigil);
		}
		cht_DoCheat(&player, CHT_SIGIL);
		EXPECT_EQ(Held(pawn, "Sigil"), nullptr);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	capture.Take();
}

// The game's menu delegate, made from the class its settings name.
TEST_F(ScriptSetTest, MenuDelegateIsMadeFromTheNamedClass)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class DelegateReader ui
{
	static int Kind()
	{
		return menuDelegate == null ? 0 : DoomMenuDelegate(menuDelegate) != null ? 2 : 1;
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	auto kind = [&]() {
		int result = -1;
		VMReturn ret(&result);
		VMCall(Function("DelegateReader", "Kind")->Variants[0].Implementation, nullptr, 0, &ret, 1);
		return result;
	};
	M_CreateMenuDelegate(NAME_None);
	EXPECT_EQ(kind(), 0);
	M_CreateMenuDelegate(FName("DoomMenuDelegate"));
	EXPECT_EQ(kind(), 2);

	const std::pair<const char*, const char*> refusals[] = {
		{"NoSuchDelegate", "NoSuchDelegate: Undefined menu delegate class"},
		{"Actor", "'Actor' does not inherit from MenuDelegateBase"},
	};
	for (const auto& [name, message] : refusals)
	{
		try
		{
			M_CreateMenuDelegate(FName(name));
			ADD_FAILURE() << name << " was accepted";
		}
		catch (const CEngineError& error)
		{
			EXPECT_STREQ(error.GetMessage(), message);
		}
		EXPECT_EQ(menuDelegate, nullptr);
		FatalErrorRaised = false;
		ConsoleOutputClosed = false;
	}
}

TEST_F(ScriptSetTest, AddOnsMayNotTouchTheCoreOrItsGlobals)
{
	struct Case
	{
		Members addOn;
		const char* message;
	};
	// The engine's globals are declared once, by the engine. An add-on's
	// own '_' is a struct of the add-on's unit, which leaves the engine's
	// alone; an extension of it finds nothing to extend in the add-on.
	const Case cases[] = {
		{{{"fennic/core/actor.fs", "class Replaced {}"}}, "File addon.pk3 is overriding core lump fennic/core/actor.fs."},
		{{{"fennic.txt", "version \"4.14\"\nstruct _ { int mine; }"}}, ""},
		{{{"fennic.txt", "version \"4.14\"\nextend struct _ { int mine; }"}},
			"Struct _ cannot be found in the current translation unit."},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.message);
		Mount(c.addOn);
		UnitResult& result = CompileAll();
		if (c.message[0] == 0)
		{
			EXPECT_EQ(result.error, "") << result.printed;
			EXPECT_EQ(result.errors, 0) << result.printed;
		}
		else
		{
			EXPECT_NE((result.error + result.printed).find(c.message), std::string::npos)
				<< result.error << "\n" << result.printed;
			EXPECT_TRUE(result.errors > 0 || !result.error.empty());
		}
		EXPECT_EQ(Namespaces.GlobalNamespace->FindSymbol(FName("mine"), true), nullptr);
		auto* globals = dynamic_cast<PSymbolType*>(Namespaces.GlobalNamespace->FindSymbol(FName("_"), false));
		if (globals != nullptr)
		{
			auto* type = dynamic_cast<PContainerType*>(globals->Type);
			ASSERT_NE(type, nullptr);
			EXPECT_EQ(type->MemberSymbols.FindSymbol(FName("mine"), false), nullptr);
		}
		TearDown();
		SetUp();
	}
}

// The level's arrays and a sector's lines are the engine's storage: an
// add-on reads them but can neither grow nor replace them.
TEST_F(ScriptSetTest, AddOnsCannotChangeTheLevelArrays)
{
	struct Case
	{
		const char* body;
		const char* message;
	};
	const Case cases[] = {
		{"level.Sectors[0].Lines.Push(null);", "Readonly struct on left hand side of Push not allowed"},
		{"level.Sectors[0].Lines.Clear();", "Readonly struct on left hand side of clear not allowed"},
		{"level.Lines.Clear();", "Left hand side of clear must point to a class object"},
		{"level.Sectors = null;", "Expression must be a modifiable value"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.body);
		FString text;
		text.Format("version \"4.14\"\nclass Changer play\n{\n\tstatic void Change()\n\t{\n\t\t%s\n\t}\n}\n", c.body);
		Mount({{"fennic.txt", text.GetChars()}});
		UnitResult& result = CompileAll();
		EXPECT_GT(result.errors + int(!result.error.empty()), 0);
		EXPECT_NE(result.printed.find(c.message), std::string::npos) << result.printed;
		TearDown();
		SetUp();
	}
}

// A variable declared in CVARINFO with a handler class: the handler's
// ModifyValue decides every value stored.
class ScriptHandledVariableTest : public ScriptSetTest
{
protected:
	void SetUp() override
	{
		ScriptSetTest::SetUp();
		C_ForgetScriptCVarClasses();
		savedUseCallback = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = true;
		savedState = gamestate;
		gamestate = GS_LEVEL;
	}

	void TearDown() override
	{
		DestroyCVarsFlagged(CVarFlags::ModDefined);
		C_ForgetScriptCVarClasses();
		FBaseCVar::m_UseCallback = savedUseCallback;
		gamestate = savedState;
		ScriptSetTest::TearDown();
	}

	// Compiles the handler classes and declares fixtest with the named one.
	FBaseCVar* Declare(const char* handler)
	{
		FString cvarinfo;
		cvarinfo.Format("server handlerClass(\"%s\") int fixtest = 0;\n", handler);
		CompileEngineSet({{"fennic.txt", R"(version "4.14"
class FixHandler : CustomIntCVar
{
	override int ModifyValue(Name cvarName, int val)
	{
		return min(val, 10);
	}
}
class Bad
{
	virtual int ModifyValue(Name cvarName, int val)
	{
		return val;
	}
}
)"},
			{"cvarinfo.txt", cvarinfo.GetChars()}});
		if (HasFatalFailure())
		{
			return nullptr;
		}
		PClass::bVMOperational = true;
		ParseCVarInfo();
		return FindCVar("fixtest", nullptr);
	}

	bool savedUseCallback = false;
	gamestate_t savedState = GS_STARTUP;
};

TEST_F(ScriptHandledVariableTest, HandlerClampsEveryValueSet)
{
	FBaseCVar* variable = Declare("FixHandler");
	ASSERT_NE(variable, nullptr);
	FBaseCVar::InitFNCallbacks();
	variable->CmdSet("50");
	EXPECT_EQ(variable->GetGenericRep(ECVarType::Int).Int, 10);
	variable->CmdSet("7");
	EXPECT_EQ(variable->GetGenericRep(ECVarType::Int).Int, 7);
}

TEST_F(ScriptHandledVariableTest, HandlerOfTheWrongBaseIsRefused)
{
	FBaseCVar* variable = Declare("Bad");
	ASSERT_NE(variable, nullptr);
	try
	{
		FBaseCVar::InitFNCallbacks();
		ADD_FAILURE() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Instantiating CVar 'fixtest': Class 'Bad' is not a descendant of CustomIntCVar");
	}
}

}
