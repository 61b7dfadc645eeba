// The engine archive against the native registry: every native function the
// engine registers for a class or struct that the archive's scripts define
// must be declared there, so that scripts can reach it, and the compiler
// must have bound the declaration to the registered function. The few that
// are knowingly left undeclared are listed with their reason, so a new
// native that nobody declares fails here.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/rail_params.h"
#include "simulation/actors/ai/target_acquisition.h"
#include "simulation/actors/states/label_storage.h"
#include "support/script_set_fixture.h"

namespace
{

struct UndeclaredNative
{
	const char* container;   // the script name, without the engine's prefix
	const char* name;
	const char* reason;
};

// Init takes the map it walks, typed by the iterator's own key and value
// types, which no declaration on the shared backing struct could name.
constexpr const char* IteratorInit = "the map iterator type declares it for its own key and value types";

// The compiler cannot call a method on a quaternion value yet.
constexpr const char* QuaternionMethod = "the compiler has no calls of methods on quaternion values";

// Registered natives of archive classes that the archive does not declare,
// or declares without binding them.
const UndeclaredNative UndeclaredNatives[] = {
	{"MapIterator_I32_F32", "Init", IteratorInit},
	{"MapIterator_I32_F64", "Init", IteratorInit},
	{"MapIterator_I32_I32", "Init", IteratorInit},
	{"MapIterator_I32_Obj", "Init", IteratorInit},
	{"MapIterator_I32_Ptr", "Init", IteratorInit},
	{"MapIterator_I32_Str", "Init", IteratorInit},
	{"MapIterator_Str_F32", "Init", IteratorInit},
	{"MapIterator_Str_F64", "Init", IteratorInit},
	{"MapIterator_Str_I32", "Init", IteratorInit},
	{"MapIterator_Str_Obj", "Init", IteratorInit},
	{"MapIterator_Str_Ptr", "Init", IteratorInit},
	{"MapIterator_Str_Str", "Init", IteratorInit},
	{"QuatStruct", "Conjugate", QuaternionMethod},
	{"QuatStruct", "Inverse", QuaternionMethod},
	{"TexMan", "GetCanvas", "no script class stands for a canvas yet"},
};

using ContainerIndex = std::map<FName, std::vector<PContainerType*>>;

// Every class and struct type the compiler knows, by script name; a nested
// struct and a global one may share a name.
ContainerIndex ScriptContainers()
{
	ContainerIndex index;
	for (PType* head : GlobalTypeTable.TypeHash)
	{
		for (PType* type = head; type != nullptr; type = type->NextInBucket)
		{
			auto* container = dynamic_cast<PContainerType*>(type);
			if (container != nullptr)
			{
				index[container->ContainerName].push_back(container);
			}
		}
	}
	return index;
}

PFunction* DeclaredFunction(const std::vector<PContainerType*>& containers, FName name)
{
	for (PContainerType* container : containers)
	{
		if (auto* function = dynamic_cast<PFunction*>(container->MemberSymbols.FindSymbol(name, false)))
		{
			return function;
		}
	}
	return nullptr;
}

std::string Qualified(const char* container, const char* name)
{
	return std::string(container) + "." + name;
}

class NativeDeclarationTest : public testsupport::EngineScriptSetTest
{
};

std::set<std::string> Listed(const UndeclaredNative* entries, size_t count)
{
	std::set<std::string> names;
	for (size_t i = 0; i < count; i++)
	{
		EXPECT_NE(*entries[i].reason, '\0') << Qualified(entries[i].container, entries[i].name);
		names.insert(Qualified(entries[i].container, entries[i].name));
	}
	return names;
}

std::string Lines(const std::vector<std::string>& names)
{
	std::string text;
	for (const std::string& name : names)
	{
		text += "  " + name + "\n";
	}
	return text;
}

TEST_F(NativeDeclarationTest, EveryRegisteredNativeOfAnArchiveClassIsDeclaredAndBound)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	const std::set<std::string> excused = Listed(UndeclaredNatives, std::size(UndeclaredNatives));

	// The registry keeps the engine's one-letter prefix ("AActor",
	// "_Sector"); scripts know the class without it, and two engine names
	// may stand for one script class.
	std::map<std::string, std::vector<const NativeFunctionRecord*>> records;
	for (const NativeFunctionRecord& record : NativeFunctionTable)
	{
		ASSERT_NE(record.Variable, nullptr) << record.ClassName << "." << record.FunctionName;
		records[Qualified(record.ClassName + 1, record.FunctionName)].push_back(&record);
	}

	const ContainerIndex containers = ScriptContainers();
	std::vector<std::string> undeclared;
	std::vector<std::string> unbound;
	std::vector<std::string> declaredButListed;
	std::vector<std::string> twice;
	int actorNatives = 0;
	for (const auto& [qualified, group] : records)
	{
		const char* scriptClass = group[0]->ClassName + 1;
		const auto found = containers.find(FName(scriptClass));
		if (found == containers.end())
		{
			continue;
		}
		// Two registrations of one native: the compiler binds either.
		if (group.size() > 1)
		{
			twice.push_back(qualified);
		}
		if (FName(scriptClass) == FName("Actor"))
		{
			actorNatives++;
		}
		const bool listed = excused.count(qualified) != 0;
		PFunction* function = DeclaredFunction(found->second, FName(group[0]->FunctionName));
		if (function == nullptr)
		{
			if (!listed)
			{
				undeclared.push_back(qualified);
			}
			continue;
		}
		bool bound = false;
		for (const NativeFunctionRecord* record : group)
		{
			bound = bound || (*record->Variable != nullptr && function->Variants.Size() > 0 &&
				function->Variants[0].Implementation == *record->Variable);
		}
		if (bound && listed)
		{
			declaredButListed.push_back(qualified);
		}
		else if (!bound && !listed)
		{
			unbound.push_back(qualified);
		}
	}
	// The actor natives are the bulk of the registry; none may be skipped.
	EXPECT_GT(actorNatives, 200);

	EXPECT_TRUE(undeclared.empty()) << "registered but not declared by the archive:\n" << Lines(undeclared);
	EXPECT_TRUE(unbound.empty()) << "declared but not bound to the registered native:\n" << Lines(unbound);
	EXPECT_TRUE(declaredButListed.empty()) << "declared and bound now; take them off the list:\n"
		<< Lines(declaredButListed);
	EXPECT_TRUE(twice.empty()) << "registered under two engine names:\n" << Lines(twice);
	std::vector<std::string> stale;
	for (const std::string& name : excused)
	{
		if (records.count(name) == 0)
		{
			stale.push_back(name);
		}
	}
	EXPECT_TRUE(stale.empty()) << "listed but no longer registered that way:\n" << Lines(stale);
}

// The engine calls these by name with self and the listed arguments and
// reads at most the listed results; a declaration of another shape would
// read arguments that were never passed. Each must sit in Actor's virtual
// table with its native as the entry, or the engine skips the native
// (a crusher that finds no "Grind" leaves corpses as they are).
TEST_F(NativeDeclarationTest, HooksTheEngineCallsByNameAreNativeVirtualsOfTheirShape)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	struct Hook
	{
		const char* name;
		unsigned arguments;   // after self
		unsigned results;
	};
	const Hook hooks[] = {
		{"DamageMobj", 6, 1},
		{"Die", 4, 0},
		{"OkayToSwitchTarget", 1, 1},
		{"DoSpecialDamage", 3, 1},
		{"TakeSpecialDamage", 4, 1},
		{"Grind", 1, 1},
		{"Slam", 1, 1},
	};
	PClass* actor = PClass::FindClass("Actor");
	ASSERT_NE(actor, nullptr);
	for (const Hook& hook : hooks)
	{
		auto* function = dynamic_cast<PFunction*>(actor->FindSymbol(FName(hook.name), false));
		ASSERT_NE(function, nullptr) << hook.name;
		ASSERT_EQ(function->Variants.Size(), 1u) << hook.name;
		const PFunction::Variant& variant = function->Variants[0];
		EXPECT_NE(variant.Flags & VARF_Virtual, 0u) << hook.name;
		EXPECT_EQ(variant.Prototype->ArgTypes.Size(), 1 + hook.arguments) << hook.name;
		EXPECT_EQ(variant.Prototype->ResultTypes.Size(), hook.results) << hook.name;
		const uint32_t slot = GetVirtualIndex(actor, hook.name);
		ASSERT_LT(slot, actor->Virtuals.Size()) << hook.name;
		EXPECT_EQ(actor->Virtuals[slot], variant.Implementation) << hook.name;
		EXPECT_NE(dynamic_cast<VMNativeFunction*>(variant.Implementation), nullptr) << hook.name;
	}
}

// The declarations carry what the natives read: the chase labels default to
// the marker the native recognises as "the class's own melee and missile
// states" (any other default would send monsters to no state at all), and a
// string argument reaches the native in its place.
TEST_F(NativeDeclarationTest, DeclaredDefaultsAndArgumentsReachTheNatives)
{
	CompileEngineSet({{"fennic.txt", R"(version "4.14"
class TagProbe : Actor
{
	static string Probe(Actor probe)
	{
		probe.SetTag("Named");
		string named = probe.GetTag("fallback");
		probe.SetTag("");
		return named .. "|" .. probe.GetTag("fallback") .. "|" .. probe.GetTag();
	}
}

// The monster actions run from states as they are declared: plain methods,
// with the chase and look flags by name.
class ChaseProbe : Actor
{
	States
	{
	Spawn:
		TNT1 A 10 A_Look;
		TNT1 A 10 A_LookEx(LOF_NOSOUNDCHECK, 0, 512, 0, 90, "See");
		Loop;
	See:
		TNT1 A 3 A_Chase;
		TNT1 A 3 A_Chase("Melee", null, CHF_FASTCHASE | CHF_DONTTURN);
		TNT1 A 3 A_Wander(CHF_STOPIFBLOCKED);
		Loop;
	Melee:
		TNT1 A 8 A_Face(target, 30, 0, 0, 0, FAF_MIDDLE);
		TNT1 A 8 A_Pain;
		Goto See;
	Death:
		TNT1 A 5 A_NoBlocking;
		TNT1 A -1 A_BossDeath;
		Stop;
	}
}
)"}});
	if (HasFatalFailure())
	{
		return;
	}
	PClass* actor = PClass::FindClass("Actor");
	ASSERT_NE(actor, nullptr);
	auto* chase = dynamic_cast<PFunction*>(actor->FindSymbol(FName("A_Chase"), false));
	ASSERT_NE(chase, nullptr);
	const TArray<VMDefaultValue>& defaults = chase->Variants[0].Implementation->DefaultValues;
	// self, melee, missile, flags
	ASSERT_EQ(defaults.Size(), 4u);
	const int marker = FStateLabelStorage::NameBase + FName("_a_chase_default").GetIndex();
	EXPECT_EQ(defaults[1].Value.i, marker);
	EXPECT_EQ(defaults[2].Value.i, marker);
	EXPECT_EQ(defaults[3].Value.i, 0);

	auto* probeFunction = dynamic_cast<PFunction*>(PClass::FindClass("TagProbe")->FindSymbol(FName("Probe"), false));
	ASSERT_NE(probeFunction, nullptr);
	auto* probe = static_cast<AActor*>(PClass::FindClass("TagProbe")->CreateNew());
	FString described;
	VMValue argument(static_cast<DObject*>(probe));
	VMReturn ret(&described);
	VMCall(probeFunction->Variants[0].Implementation, &argument, 1, &ret, 1);
	EXPECT_STREQ(described.GetChars(), "Named|fallback|TagProbe");
}

// The natives that only read or set an actor's own fields, reached through
// their declarations as scripts call them.
class FieldNativeTest : public NativeDeclarationTest
{
protected:
	void SetUp() override
	{
		NativeDeclarationTest::SetUp();
		CompileEngineSet({{"fennic.txt", R"(version "4.14"
class FieldProbe : Actor
{
	Default
	{
		Health 77;
	}

	static void Raise(Actor probe) { probe.AddZ(8); }
	static void RaiseMoving(Actor probe) { probe.AddZ(8, true); }
	static void Place(Actor probe) { probe.SetXYZ((1, 2, 3)); probe.SetZ(probe.Pos.Z + 4); }
	static double Camera(Actor probe) { return probe.GetCameraHeight(); }
	static bool Counts(Actor probe) { return probe.CountsAsKill(); }
	static int Health(Actor probe) { return probe.SpawnHealth(); }
}
)"}});
		if (HasFatalFailure())
		{
			return;
		}
		probe = static_cast<AActor*>(PClass::FindClass("FieldProbe")->CreateNew());
	}

	// Calls a probe function with the probe actor; the result as a double.
	double Call(const char* name)
	{
		auto* function = dynamic_cast<PFunction*>(PClass::FindClass("FieldProbe")->FindSymbol(FName(name), false));
		if (function == nullptr)
		{
			ADD_FAILURE() << name;
			return 0;
		}
		VMValue argument(static_cast<DObject*>(probe));
		const size_t results = function->Variants[0].Prototype->ResultTypes.Size();
		if (results == 0)
		{
			VMCall(function->Variants[0].Implementation, &argument, 1, nullptr, 0);
			return 0;
		}
		if (function->Variants[0].Prototype->ResultTypes[0] == BuiltinFloat64)
		{
			double value = 0;
			VMReturn ret(&value);
			VMCall(function->Variants[0].Implementation, &argument, 1, &ret, 1);
			return value;
		}
		int value = 0;
		VMReturn ret(&value);
		VMCall(function->Variants[0].Implementation, &argument, 1, &ret, 1);
		return value;
	}

	AActor* probe = nullptr;
};

TEST_F(FieldNativeTest, HeightChangesMoveThePreviousZOnlyWhenNotMoving)
{
	ASSERT_NE(probe, nullptr);
	probe->pos = TVector3<double>(0, 0, 10);
	probe->Prev = probe->pos;
	Call("Raise");
	EXPECT_EQ(probe->pos.Z, 18);
	EXPECT_EQ(probe->Prev.Z, 18);
	Call("RaiseMoving");
	EXPECT_EQ(probe->pos.Z, 26);
	EXPECT_EQ(probe->Prev.Z, 18);

	Call("Place");
	EXPECT_EQ(probe->pos.X, 1);
	EXPECT_EQ(probe->pos.Y, 2);
	EXPECT_EQ(probe->pos.Z, 7);
	EXPECT_EQ(probe->Prev.Z, 18);
}

TEST_F(FieldNativeTest, CameraHeightKillCountAndSpawnHealth)
{
	ASSERT_NE(probe, nullptr);
	// A class without a camera height of its own looks from half its height.
	probe->Height = 56;
	EXPECT_EQ(Call("Camera"), 28);
	probe->CameraHeight = 40;
	EXPECT_EQ(Call("Camera"), 40);

	const std::pair<uint32_t, bool> counted[] = {
		{0, false},
		{MF_COUNTKILL, true},
		{MF_COUNTKILL | MF_FRIENDLY, false},
	};
	for (const auto& [flags, expected] : counted)
	{
		probe->flags = flags;
		EXPECT_EQ(Call("Counts") != 0, expected) << std::hex << flags;
	}

	EXPECT_EQ(Call("Health"), 77);
	probe->StartHealth = 30;
	EXPECT_EQ(Call("Health"), 30);
}

// The compiled script struct of that name has the engine record's size and
// its fields at the record's offsets.
void ExpectLaidOutAs(const char* structName, size_t size, std::initializer_list<std::pair<const char*, size_t>> fields)
{
	PStruct* type = NewStruct(FName(structName), nullptr, false);
	EXPECT_EQ(type->Size, size) << structName;
	for (const auto& [name, offset] : fields)
	{
		auto* field = dynamic_cast<PField*>(type->MemberSymbols.FindSymbol(FName(name), false));
		ASSERT_NE(field, nullptr) << structName << "." << name;
		EXPECT_EQ(field->Offset, offset) << structName << "." << name;
	}
}

// The look searches read the script's parameter record through a pointer as
// the engine's own: every field must sit where the engine looks for it.
TEST_F(NativeDeclarationTest, LookParametersAreLaidOutAsTheEngineRecord)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	ExpectLaidOutAs("LookExParams", sizeof(FLookExParams),
		{
			{"Fov", offsetof(FLookExParams, Fov)},
			{"MinSeeDist", offsetof(FLookExParams, MinSeeDist)},
			{"MaxSeeDist", offsetof(FLookExParams, MaxSeeDist)},
			{"MaxHearDist", offsetof(FLookExParams, MaxHearDist)},
			{"Flags", offsetof(FLookExParams, Flags)},
			{"JumpState", offsetof(FLookExParams, JumpState)},
		});
}

// RailAttack hands the script's record to the rail code as it is.
TEST_F(NativeDeclarationTest, RailParametersAreLaidOutAsTheEngineRecord)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	ExpectLaidOutAs("FRailParams", sizeof(FRailParams),
		{
			{"source", offsetof(FRailParams, source)},
			{"damage", offsetof(FRailParams, damage)},
			{"offset_xy", offsetof(FRailParams, offset_xy)},
			{"offset_z", offsetof(FRailParams, offset_z)},
			{"color1", offsetof(FRailParams, color1)},
			{"color2", offsetof(FRailParams, color2)},
			{"maxdiff", offsetof(FRailParams, maxdiff)},
			{"flags", offsetof(FRailParams, flags)},
			{"puff", offsetof(FRailParams, puff)},
			{"angleoffset", offsetof(FRailParams, angleoffset)},
			{"pitchoffset", offsetof(FRailParams, pitchoffset)},
			{"distance", offsetof(FRailParams, distance)},
			{"duration", offsetof(FRailParams, duration)},
			{"sparsity", offsetof(FRailParams, sparsity)},
			{"drift", offsetof(FRailParams, drift)},
			{"spawnclass", offsetof(FRailParams, spawnclass)},
			{"SpiralOffset", offsetof(FRailParams, SpiralOffset)},
			{"limit", offsetof(FRailParams, limit)},
		});
}

}

// Native classes the archive knowingly leaves without a script class.
struct UndeclaredClass
{
	const char* name;   // as the registry names it
	const char* reason;
};

// The compiler's records of what scripts declare live in its own tables;
// scripts never name them.
constexpr const char* CompilerRecord = "the compiler's own symbol record";
constexpr const char* InterpolationRecord =
	"the level's drawing state between two tics, held by movers and scrollers; no script sees it";

const UndeclaredClass UndeclaredClasses[] = {
	{"Symbol", CompilerRecord},
	{"SymbolConst", CompilerRecord},
	{"SymbolConstNumeric", CompilerRecord},
	{"SymbolConstString", CompilerRecord},
	{"SymbolTreeNode", CompilerRecord},
	{"SymbolType", CompilerRecord},
	{"Field", CompilerRecord},
	{"Function", CompilerRecord},
	{"Property", CompilerRecord},
	{"PropFlag", CompilerRecord},
	{"Canvas", "its drawing natives come with the screen's, which no script of the archive declares yet"},
	{"Interpolation", InterpolationRecord},
	{"SectorPlaneInterpolation", InterpolationRecord},
	{"SectorScrollInterpolation", InterpolationRecord},
	{"WallScrollInterpolation", InterpolationRecord},
	{"PolyobjInterpolation", InterpolationRecord},
};

// Every class the engine registers natively has a script class in the
// archive, so that scripts can name it, derive from it and hold it; a new
// native class that nobody declares fails here.
TEST_F(NativeDeclarationTest, EveryNativeClassHasAScriptClass)
{
	CompileEngineSet();
	if (HasFatalFailure())
	{
		return;
	}
	std::map<std::string, const char*> excused;
	for (const UndeclaredClass& entry : UndeclaredClasses)
	{
		EXPECT_NE(*entry.reason, '\0') << entry.name;
		excused[entry.name] = entry.reason;
	}
	const ContainerIndex containers = ScriptContainers();
	std::vector<std::string> undeclared;
	std::vector<std::string> declaredButListed;
	std::set<std::string> native;
	for (PClass* cls : PClass::AllClasses)
	{
		if (cls->RuntimeDefined)
		{
			continue;
		}
		const std::string name = cls->TypeName();
		native.insert(name);
		// Scripts know a class by its registry name or without the engine's
		// one-letter prefix.
		const bool declared = cls->ScriptType != nullptr || containers.count(FName(name.c_str())) != 0 ||
			(name.size() > 1 && containers.count(FName(name.c_str() + 1)) != 0);
		const bool listed = excused.count(name) != 0;
		if (!declared && !listed)
		{
			undeclared.push_back(name);
		}
		else if (declared && listed)
		{
			declaredButListed.push_back(name);
		}
	}
	EXPECT_TRUE(undeclared.empty()) << "native classes without a script class:\n" << Lines(undeclared);
	EXPECT_TRUE(declaredButListed.empty()) << "declared now; take them off the list:\n" << Lines(declaredButListed);
	std::vector<std::string> stale;
	for (const auto& [name, reason] : excused)
	{
		if (native.count(name) == 0)
		{
			stale.push_back(name);
		}
	}
	EXPECT_TRUE(stale.empty()) << "listed but no longer registered:\n" << Lines(stale);
}
