// Level post-processors: which classes' Apply runs and with what, and the
// natives that edit the freshly read level, on a binary fixture map. The
// post-processor classes are made through the type system with native Apply
// bodies, as compiled scripts would declare them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../scripting/vm/vmcall_support.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/level_locals.h"
#include "level/textmap/level_postprocessor.h"
#include "support/map_load_support.h"
#include "scripting/frontend/actor_world.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "support/text_search.h"

#define POSTPROCESSOR_NATIVES(X) \
	X(OffsetSectorPlane) X(SetSectorPlane) X(ClearSectorTags) X(AddSectorTag) X(ClearLineIDs) X(AddLineID) \
	X(GetThingCount) X(AddThing) X(GetThingEdNum) X(SetThingEdNum) X(GetThingPos) X(SetThingXY) X(SetThingZ) \
	X(GetThingAngle) X(SetThingAngle) X(GetThingSkills) X(SetThingSkills) X(GetThingFlags) X(SetThingFlags) \
	X(GetThingSpecial) X(SetThingSpecial) X(GetThingArgument) X(SetThingArgument) X(GetThingStringArgument) \
	X(SetThingStringArgument) X(GetThingID) X(SetThingID) X(SetVertex) X(GetVertexZ) X(SetVertexZ) \
	X(RemoveVertexZ) X(SetLineVertexes) X(FlipLineSideRefs) X(SetLineSectorRef) X(GetDefaultActor)

#define DECLARE_POSTPROCESSOR_NATIVE(name) extern VMNativeFunction* DLevelPostProcessor_##name##_VMPtr;
POSTPROCESSOR_NATIVES(DECLARE_POSTPROCESSOR_NATIVE)

using namespace testsupport;
using namespace maptest;

namespace
{

// What the Apply bodies saw, and what they do.
struct ApplyCall
{
	DLevelPostProcessor* self;
	FName checksum;
	std::string mapname;
};
std::vector<ApplyCall> applied;
std::function<void(DLevelPostProcessor*)> applyBody;

int RecordingApply(VMValue* param, int paramCount, VMReturn*, int)
{
	EXPECT_EQ(paramCount, 3);
	auto* self = static_cast<DLevelPostProcessor*>(param[0].a);
	applied.push_back({ self, NativeName(param[1].i), static_cast<FString*>(param[2].a)->GetChars() });
	if (applyBody) applyBody(self);
	return 0;
}

class PostProcessor : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		InitImports();
		applied.clear();
		applyBody = nullptr;

		// Two rooms joined by a two-sided line, and two things.
		MapBuilder map;
		map.chain(2);
		map.things.push_back(MapThingDef{ 0, 32, 32, 0, 90, 3004, 7 });
		map.things.push_back(MapThingDef{ 0, 160, 32, 0, 0, 2001, 7 });
		MountWad(dir, map.wad("MAP01"));
		load = std::make_unique<Load>("MAP01");
		load->Geometry();
		level = load->level.get();
		level->MapName = "MAP01";
		for (unsigned i = 0; i < level->lines.Size(); i++)
		{
			if (level->lines[i].sidedef[1] != nullptr) twoSided = int(i);
			else oneSided = int(i);
		}
	}

	void TearDown() override
	{
		applyBody = nullptr;
		load.reset();
		ActorWorld::TearDown();
	}

	// A post-processor class whose own Apply takes the given argument types
	// after self; no Apply at all without them.
	PClass* Define(const char* name, PClass* parent = nullptr, std::vector<PType*> arguments = {})
	{
		PClass* base = parent != nullptr ? parent : RUNTIME_CLASS(DLevelPostProcessor);
		PClass* cls = base->CreateDerivedClass(FName(name), base->InstanceSize);
		if (arguments.empty()) return cls;
		TArray<PType*> returns, args;
		args.Push(NewPointer(cls));
		for (PType* type : arguments) args.Push(type);
		PPrototype* prototype = NewPrototype(returns, args);
		VMNativeFunction* body = calltest::NewNativeFunction(name, &RecordingApply);
		body->Prototype = prototype;
		auto* apply = new PFunction(cls->ScriptType, "Apply");
		TArray<uint32_t> flags;
		TArray<FName> names;
		apply->AddVariant(prototype, flags, names, body, VARF_Method, 0);
		EXPECT_NE(cls->ScriptType->MemberSymbols.AddSymbol(apply), nullptr);
		return cls;
	}

	DLevelPostProcessor* Processor()
	{
		auto* processor = static_cast<DLevelPostProcessor*>(RUNTIME_CLASS(DLevelPostProcessor)->CreateNew());
		processor->loader = load->loader.get();
		processor->Level = level;
		return processor;
	}

	// Calls a native with self and the arguments; up to two results.
	template<class... Results>
	void Call(VMNativeFunction* native, std::vector<VMValue> arguments, Results*... results)
	{
		ASSERT_NE(native, nullptr);
		arguments.insert(arguments.begin(), VMValue(static_cast<DObject*>(self)));
		VMReturn returns[] = { VMReturn(results)..., VMReturn() };
		VMCall(native, arguments.data(), int(arguments.size()), returns, int(sizeof...(Results)));
	}

	int Int(VMNativeFunction* native, std::vector<VMValue> arguments)
	{
		int result = -12345;
		Call(native, std::move(arguments), &result);
		return result;
	}

	TempDir dir;
	std::unique_ptr<Load> load;
	FLevelLocals* level = nullptr;
	DLevelPostProcessor* self = nullptr;
	int oneSided = -1, twoSided = -1;
};

}

TEST_F(PostProcessor, EveryClassWithItsOwnFittingApplyRunsOnceWithChecksumAndMapName)
{
	PClass* fix = Define("FixOne", nullptr, { BuiltinName, BuiltinString });
	Define("FixInherited", fix);
	Define("FixWrongSignature", nullptr, { BuiltinName, BuiltinInt32 });
	Define("FixTooMany", nullptr, { BuiltinName, BuiltinString, BuiltinInt32 });
	applyBody = [this](DLevelPostProcessor* processor) {
		EXPECT_EQ(processor->Level, level);
		EXPECT_EQ(processor->loader, load->loader.get());
		EXPECT_FALSE(processor->Flags & FlagDestroyed);
	};

	const FName checksum("0123456789ABCDEF0123456789ABCDEF");
	PrintCapture capture;
	load->loader->PostProcessLevel(checksum);

	ASSERT_EQ(applied.size(), 1u);
	EXPECT_EQ(applied[0].self->GetClass(), fix);
	EXPECT_EQ(applied[0].checksum, checksum);
	EXPECT_EQ(applied[0].mapname, "MAP01");
	EXPECT_TRUE(applied[0].self->Flags & FlagDestroyed) << "the object lives for its Apply only";

	const std::string printed = capture.Text();
	EXPECT_TRUE(Contains(printed, "Missing 'Apply' method in class 'FixInherited', level compatibility object ignored\n"))
		<< printed;
	EXPECT_TRUE(Contains(printed,
		"Wrong signature of 'Apply' method in class 'FixWrongSignature', level compatibility object ignored\n"));
	EXPECT_TRUE(Contains(printed,
		"Wrong signature of 'Apply' method in class 'FixTooMany', level compatibility object ignored\n"));
	EXPECT_FALSE(Contains(printed, "'FixOne'"));
}

TEST_F(PostProcessor, ApplyEditsReachTheLoadAndAnAbortStillDestroysTheObject)
{
	Define("FixThings", nullptr, { BuiltinName, BuiltinString });
	applyBody = [this](DLevelPostProcessor* processor) {
		self = processor;
		Call(DLevelPostProcessor_SetVertex_VMPtr, { 0, 8.0, 8.0 });
		ThrowAbortException(X_OTHER, "fix failed");
	};
	load->loader->NeedNodeBuild = false;
	EXPECT_THROW(load->loader->PostProcessLevel(NAME_None), CVMAbortException);
	ASSERT_EQ(applied.size(), 1u);
	EXPECT_TRUE(applied[0].self->Flags & FlagDestroyed);
	EXPECT_EQ(level->vertexes[0].fX(), 8);
	EXPECT_TRUE(load->loader->NeedNodeBuild);
}

TEST_F(PostProcessor, NativesAbortForANullSelf)
{
	for (VMNativeFunction* native : { DLevelPostProcessor_GetThingCount_VMPtr, DLevelPostProcessor_SetVertex_VMPtr,
			 DLevelPostProcessor_GetDefaultActor_VMPtr, DLevelPostProcessor_FlipLineSideRefs_VMPtr })
	{
		ASSERT_NE(native, nullptr);
		VMValue arguments[4] = { VMValue(static_cast<void*>(nullptr)), 0, 0.0, 0.0 };
		try
		{
			VMCall(native, arguments, 4, nullptr, 0);
			ADD_FAILURE() << "no abort";
		}
		catch (const CVMAbortException& error)
		{
			EXPECT_TRUE(Contains(error.GetMessage(), "In function parameter \"self\"")) << error.GetMessage();
		}
	}
}

TEST_F(PostProcessor, SectorPlanesAndTags)
{
	self = Processor();
	sector_t& first = level->sectors[0];
	first.floorplane.SetAtHeight(0, sector_t::floor);
	first.SetPlaneTexZ(sector_t::floor, 0);
	Call(DLevelPostProcessor_OffsetSectorPlane_VMPtr, { 0, 0, 16.0 });
	EXPECT_EQ(first.floorplane.D, -16);
	EXPECT_EQ(first.GetPlaneTexZ(sector_t::floor), 16);

	const double ceilingZ = first.GetPlaneTexZ(sector_t::ceiling);
	Call(DLevelPostProcessor_OffsetSectorPlane_VMPtr, { 0, 1, -8.0 });
	EXPECT_EQ(first.ceilingplane.D, ceilingZ - 8);
	EXPECT_EQ(first.GetPlaneTexZ(sector_t::ceiling), ceilingZ - 8);

	Call(DLevelPostProcessor_SetSectorPlane_VMPtr, { 0, 0, 0.5, 0.5, 0.0, 12.0 });
	EXPECT_EQ(first.floorplane.normal.X, 0);
	EXPECT_EQ(first.floorplane.normal.Y, 0);
	EXPECT_EQ(first.floorplane.normal.Z, 1);
	EXPECT_EQ(first.floorplane.negiC, -1);
	EXPECT_EQ(first.floorplane.D, 12);
	EXPECT_EQ(first.GetPlaneTexZ(sector_t::floor), 16) << "the texture height stays";

	Call(DLevelPostProcessor_SetSectorPlane_VMPtr, { 0, 1, 0.0, 0.0, 0.0, 64.0 });
	EXPECT_EQ(first.ceilingplane.normal.Z, -1);
	EXPECT_EQ(first.ceilingplane.negiC, 1);
	Call(DLevelPostProcessor_SetSectorPlane_VMPtr, { 0, 1, 0.0, 0.6, -0.8, 64.0 });
	EXPECT_EQ(first.ceilingplane.normal.Y, 0.6);
	EXPECT_EQ(first.ceilingplane.negiC, 1.25);

	Call(DLevelPostProcessor_AddSectorTag_VMPtr, { 1, 5 });
	Call(DLevelPostProcessor_AddSectorTag_VMPtr, { 1, 6 });
	EXPECT_TRUE(level->tagManager.SectorHasTag(1, 6));
	Call(DLevelPostProcessor_ClearSectorTags_VMPtr, { 1 });
	EXPECT_FALSE(level->tagManager.SectorHasTag(1, 5));
	EXPECT_FALSE(level->tagManager.SectorHasTag(1, 6));
	EXPECT_EQ(level->tagManager.CountSectorTags(1), 0);
	Call(DLevelPostProcessor_AddLineID_VMPtr, { 2, 9 });
	EXPECT_TRUE(level->tagManager.LineHasID(2, 9));
	Call(DLevelPostProcessor_ClearLineIDs_VMPtr, { 2 });
	EXPECT_FALSE(level->tagManager.LineHasID(2, 9));

	// Out of range, nothing happens and nothing is read past the arrays.
	const int sectors = int(level->sectors.Size());
	for (int bad : { sectors, -1 })
	{
		Call(DLevelPostProcessor_OffsetSectorPlane_VMPtr, { bad, 0, 16.0 });
		Call(DLevelPostProcessor_SetSectorPlane_VMPtr, { bad, 0, 0.0, 0.0, 1.0, 1.0 });
		Call(DLevelPostProcessor_AddSectorTag_VMPtr, { bad, 5 });
		Call(DLevelPostProcessor_ClearSectorTags_VMPtr, { bad });
		Call(DLevelPostProcessor_AddLineID_VMPtr, { bad < 0 ? -1 : int(level->lines.Size()), 5 });
	}
	EXPECT_FALSE(level->tagManager.SectorHasTags(sectors));
}

TEST_F(PostProcessor, ThingNatives)
{
	EditorNumberEntry entry;
	TMap<int, EditorNumberEntry> saved = EditorNumberMap;
	EditorNumberMap[3004] = entry;
	self = Processor();

	EXPECT_EQ(Int(DLevelPostProcessor_GetThingCount_VMPtr, {}), 2);
	EXPECT_EQ(Int(DLevelPostProcessor_AddThing_VMPtr, { 3004, 1.0, 2.0, 3.0, 45, 0x7, 0x700 }), 2);
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingCount_VMPtr, {}), 3);
	const FMapThing& added = load->loader->MapThingsConverted[2];
	EXPECT_EQ(added.ClassFilter, 0xFFFF);
	EXPECT_EQ(added.SkillFilter, 0x7);
	EXPECT_EQ(added.flags, 0x700u);
	EXPECT_EQ(added.angle, 45);
	EXPECT_EQ(added.RenderStyle, 19u);
	EXPECT_EQ(added.FloatbobPhase, -1);
	EXPECT_EQ(added.Alpha, -1);
	EXPECT_EQ(added.Gravity, 1);
	EXPECT_EQ(added.Health, 1);
	EXPECT_EQ(added.info, EditorNumberMap.CheckKey(3004));

	double position[3] = {};
	Call(DLevelPostProcessor_GetThingPos_VMPtr, { 2 }, position);
	EXPECT_EQ(position[0], 1);
	EXPECT_EQ(position[1], 2);
	EXPECT_EQ(position[2], 3);
	Call(DLevelPostProcessor_SetThingXY_VMPtr, { 0, -5.0, 6.0 });
	Call(DLevelPostProcessor_SetThingZ_VMPtr, { 0, 7.5 });
	Call(DLevelPostProcessor_GetThingPos_VMPtr, { 0 }, position);
	EXPECT_EQ(position[0], -5);
	EXPECT_EQ(position[1], 6);
	EXPECT_EQ(position[2], 7.5);

	struct Field
	{
		VMNativeFunction* get;
		VMNativeFunction* set;
		int value;
		int stored;
	};
	const Field fields[] = {
		{ DLevelPostProcessor_GetThingEdNum_VMPtr, DLevelPostProcessor_SetThingEdNum_VMPtr, 2001, 2001 },
		{ DLevelPostProcessor_GetThingAngle_VMPtr, DLevelPostProcessor_SetThingAngle_VMPtr, 0x10005, 5 },
		{ DLevelPostProcessor_GetThingSkills_VMPtr, DLevelPostProcessor_SetThingSkills_VMPtr, 0x1001F, 0x1F },
		{ DLevelPostProcessor_GetThingFlags_VMPtr, DLevelPostProcessor_SetThingFlags_VMPtr, 0x2008, 0x2008 },
		{ DLevelPostProcessor_GetThingSpecial_VMPtr, DLevelPostProcessor_SetThingSpecial_VMPtr, 80, 80 },
		{ DLevelPostProcessor_GetThingID_VMPtr, DLevelPostProcessor_SetThingID_VMPtr, 42, 42 },
	};
	for (const Field& field : fields)
	{
		SCOPED_TRACE(field.value);
		Call(field.set, { 1, field.value });
		EXPECT_EQ(Int(field.get, { 1 }), field.stored);
		// A thing past the list: the setter does nothing, the getter says 0.
		Call(field.set, { 3, field.value });
		EXPECT_EQ(Int(field.get, { 3 }), 0);
		EXPECT_EQ(Int(field.get, { -1 }), 0);
	}
	EXPECT_EQ(load->loader->MapThingsConverted[1].info, nullptr) << "2001 has no entry here";
	Call(DLevelPostProcessor_SetThingEdNum_VMPtr, { 1, 3004 });
	EXPECT_EQ(load->loader->MapThingsConverted[1].info, EditorNumberMap.CheckKey(3004));

	Call(DLevelPostProcessor_SetThingArgument_VMPtr, { 0, 4, 99 });
	Call(DLevelPostProcessor_SetThingArgument_VMPtr, { 0, 5, 77 });
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingArgument_VMPtr, { 0, 4 }), 99);
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingArgument_VMPtr, { 0, 5 }), 0);
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingArgument_VMPtr, { 0, -1 }), 0);
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingArgument_VMPtr, { 7, 0 }), 0);

	const FName script("SomeScript");
	Call(DLevelPostProcessor_SetThingStringArgument_VMPtr, { 0, script.GetIndex() });
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingStringArgument_VMPtr, { 0 }), script.GetIndex());
	EXPECT_EQ(Int(DLevelPostProcessor_GetThingStringArgument_VMPtr, { 9 }), int(NAME_None));
	Call(DLevelPostProcessor_GetThingPos_VMPtr, { 9 }, position);
	EXPECT_EQ(position[0], 0);
	EXPECT_EQ(position[2], 0);
	EditorNumberMap = saved;
}

TEST_F(PostProcessor, GeometryNativesAlwaysForceTheNodeBuild)
{
	self = Processor();
	MapLoader& loader = *load->loader;
	const unsigned vertexCount = level->vertexes.Size();
	const vertex_t lastBefore = level->vertexes[vertexCount - 1];

	loader.NeedNodeBuild = false;
	Call(DLevelPostProcessor_SetVertex_VMPtr, { int(vertexCount), 5.0, 5.0 });
	EXPECT_TRUE(loader.NeedNodeBuild);
	EXPECT_EQ(level->vertexes[vertexCount - 1].fX(), lastBefore.fX());
	Call(DLevelPostProcessor_SetVertex_VMPtr, { 1, 5.0, -5.0 });
	EXPECT_EQ(level->vertexes[1].fX(), 5);
	EXPECT_EQ(level->vertexes[1].fY(), -5);

	line_t& single = level->lines[unsigned(oneSided)];
	const line_t singleBefore = single;
	loader.NeedNodeBuild = false;
	Call(DLevelPostProcessor_FlipLineSideRefs_VMPtr, { oneSided });
	EXPECT_TRUE(loader.NeedNodeBuild);
	EXPECT_EQ(single.sidedef[0], singleBefore.sidedef[0]);
	EXPECT_EQ(single.sidedef[1], nullptr);
	EXPECT_EQ(single.frontsector, singleBefore.frontsector);

	line_t& joined = level->lines[unsigned(twoSided)];
	side_t* front = joined.sidedef[0];
	side_t* back = joined.sidedef[1];
	Call(DLevelPostProcessor_FlipLineSideRefs_VMPtr, { twoSided });
	EXPECT_EQ(joined.sidedef[0], back);
	EXPECT_EQ(joined.sidedef[1], front);
	EXPECT_EQ(joined.frontsector, back->sector);
	EXPECT_EQ(joined.backsector, front->sector);

	// The missing back side of a one-sided line: neither it nor the line
	// changes.
	sector_t* other = &level->sectors[1];
	loader.NeedNodeBuild = false;
	Call(DLevelPostProcessor_SetLineSectorRef_VMPtr, { oneSided, 1, 1 });
	EXPECT_TRUE(loader.NeedNodeBuild);
	EXPECT_EQ(single.sidedef[1], nullptr);
	EXPECT_EQ(single.backsector, nullptr);
	Call(DLevelPostProcessor_SetLineSectorRef_VMPtr, { oneSided, 2, 1 });
	Call(DLevelPostProcessor_SetLineSectorRef_VMPtr, { oneSided, 0, int(level->sectors.Size()) });
	EXPECT_EQ(single.frontsector, singleBefore.frontsector);
	Call(DLevelPostProcessor_SetLineSectorRef_VMPtr, { oneSided, 0, 1 });
	EXPECT_EQ(single.frontsector, other);
	EXPECT_EQ(single.sidedef[0]->sector, other);

	loader.NeedNodeBuild = false;
	Call(DLevelPostProcessor_SetLineVertexes_VMPtr, { oneSided, 2, int(vertexCount) });
	EXPECT_TRUE(loader.NeedNodeBuild);
	EXPECT_EQ(single.v1, singleBefore.v1);
	Call(DLevelPostProcessor_SetLineVertexes_VMPtr, { oneSided, 2, 3 });
	EXPECT_EQ(single.v1, &level->vertexes[2]);
	EXPECT_EQ(single.v2, &level->vertexes[3]);
}

TEST_F(PostProcessor, VertexHeightsOfABinaryMap)
{
	self = Processor();
	const int vertexCount = int(level->vertexes.Size());
	ASSERT_EQ(load->loader->vertexdatas.Size(), 0u);
	double z = -1;
	int given = -1;
	Call(DLevelPostProcessor_GetVertexZ_VMPtr, { 1, 0 }, &z, &given);
	EXPECT_EQ(z, 0);
	EXPECT_EQ(given, 0);

	Call(DLevelPostProcessor_SetVertexZ_VMPtr, { 1, 0, 24.0 });
	Call(DLevelPostProcessor_SetVertexZ_VMPtr, { 1, 1, 96.0 });
	ASSERT_EQ(load->loader->vertexdatas.Size(), unsigned(vertexCount));
	EXPECT_EQ(load->loader->vertexdatas[1].flags, 0x3u);
	Call(DLevelPostProcessor_GetVertexZ_VMPtr, { 1, 1 }, &z, &given);
	EXPECT_EQ(z, 96);
	EXPECT_EQ(given, 1);

	Call(DLevelPostProcessor_RemoveVertexZ_VMPtr, { 1, 0 });
	Call(DLevelPostProcessor_GetVertexZ_VMPtr, { 1, 0 }, &z, &given);
	EXPECT_EQ(z, 24) << "the height stays, only its flag goes";
	EXPECT_EQ(given, 0);
	EXPECT_EQ(load->loader->vertexdatas[1].flags, 0x1u);

	Call(DLevelPostProcessor_SetVertexZ_VMPtr, { vertexCount, 0, 8.0 });
	Call(DLevelPostProcessor_RemoveVertexZ_VMPtr, { -1, 0 });
	Call(DLevelPostProcessor_GetVertexZ_VMPtr, { vertexCount, 0 }, &z, &given);
	EXPECT_EQ(z, 0);
	EXPECT_EQ(given, 0);
	EXPECT_EQ(load->loader->vertexdatas.Size(), unsigned(vertexCount));
}

TEST_F(PostProcessor, DefaultActorsByClassName)
{
	PClassActor* imp = Derive("PostImp");
	Define("NotAnActor");
	self = Processor();
	void* found = nullptr;
	for (const char* name : { "PostImp", "NoSuchClass", "NotAnActor" })
	{
		SCOPED_TRACE(name);
		found = reinterpret_cast<void*>(1);
		Call(DLevelPostProcessor_GetDefaultActor_VMPtr, { FName(name).GetIndex() }, &found);
		EXPECT_EQ(found, std::string(name) == "PostImp" ? static_cast<void*>(imp->DefaultsBlock) : nullptr);
	}
}
