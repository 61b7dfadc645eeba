// The actor record: weak references, networking, the engine's named flag
// bits against the flag table, and the objects that hang off an actor.

#include "scripting/frontend/actor_world.h"

#include <cstddef>
#include <string>

#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/vmcall_support.h"
#include "simulation/actors/actor_flag_changes.h"
#include "world/actor_hooks.h"

// offsetof on the actor record, as the flag table itself uses it.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using actortest::ActorWorld;

namespace
{

class ActorRecordTest : public ActorWorld
{
protected:
	AActor* Spawn() { return static_cast<AActor*>(actor->CreateNew()); }
};

TEST_F(ActorRecordTest, WeakReferencesReadNullOnceTheTargetIsDestroyed)
{
	AActor* self = Spawn();
	AActor* other = Spawn();
	AActor* survivor = Spawn();
	TObjPtr<AActor> AActor::*const fields[] = {
		&AActor::target, &AActor::lastenemy, &AActor::LastHeard, &AActor::LastLookActor, &AActor::alternative,
		&AActor::tracer, &AActor::master, &AActor::damagesource, &AActor::goal, &AActor::Poisoner,
		&AActor::BlockingMobj, &AActor::Inv,
	};
	for (auto field : fields)
	{
		(self->*field) = other;
		EXPECT_EQ((self->*field).Get(), other);
	}
	self->master = survivor;
	other->Destroy();
	// The collector has not run: the memory is still there, the field still
	// holds the address until it is read.
	EXPECT_EQ(self->target.ForceGet(), other);
	for (auto field : fields)
	{
		if (field == &AActor::master)
		{
			continue;
		}
		EXPECT_EQ((self->*field).Get(), nullptr);
		EXPECT_EQ((self->*field).ForceGet(), nullptr) << "the field is cleared on reading";
	}
	EXPECT_EQ(self->master.Get(), survivor);
	EXPECT_FALSE(self->target);
	EXPECT_TRUE(self->master);

	// Reads through the other forms go through the same check.
	auto* view = new DViewPosition;
	self->ViewPos = view;
	view->Destroy();
	EXPECT_TRUE(self->ViewPos == nullptr);
}

TEST_F(ActorRecordTest, WeakReferencesAreMarkedByTheCollector)
{
	const PClass* cls = actor;
	cls->BuildFlatPointers();
	ASSERT_NE(cls->FlatPointerList, nullptr);
	int found = 0;
	for (size_t offset : { offsetof(AActor, target), offsetof(AActor, tracer), offsetof(AActor, Inv), offsetof(AActor, modelData) })
	{
		for (size_t i = 0; i < cls->FlatPointerCount; i++)
		{
			found += size_t(cls->FlatPointerList[i].first) == offset;
		}
	}
	EXPECT_EQ(found, 4);
	static_assert(sizeof(TObjPtr<AActor>) == sizeof(AActor*));
}

TEST_F(ActorRecordTest, NetworkingCannotBeTurnedOff)
{
	AActor* mobj = Spawn();
	try
	{
		mobj->EnableNetworking(false);
		ADD_FAILURE() << "no abort";
	}
	catch (CVMAbortException& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("Cannot disable networking on Actors. Consider a Thinker instead."), std::string::npos)
			<< error.GetMessage();
	}
	mobj->EnableNetworking(true);
	EXPECT_TRUE(mobj->Flags & FlagNetworked);
}

TEST_F(ActorRecordTest, EngineFlagConstantsAgreeWithTheFlagTable)
{
	struct Case
	{
		const char* name;
		uint32_t mask;
		int word;
	};
	const int flags = int(offsetof(AActor, flags));
	const int flags2 = int(offsetof(AActor, flags2));
	const int flags4 = int(offsetof(AActor, flags4));
	const int flags5 = int(offsetof(AActor, flags5));
	const Case cases[] = {
		{ "SOLID", MF_SOLID, flags },
		{ "SHOOTABLE", MF_SHOOTABLE, flags },
		{ "MISSILE", MF_MISSILE, flags },
		{ "COUNTKILL", MF_COUNTKILL, flags },
		{ "FRIENDLY", MF_FRIENDLY, flags },
		{ "DORMANT", MF2_DORMANT, flags2 },
		{ "NOTELEPORT", MF2_NOTELEPORT, flags2 },
		{ "ISMONSTER", MF3_ISMONSTER, int(offsetof(AActor, flags3)) },
		{ "NOSKIN", MF4_NOSKIN, flags4 },
		{ "DONTHARMCLASS", MF4_DONTHARMCLASS, flags4 },
		{ "DONTHURTSPECIES", MF4_DONTHURTSPECIES, flags4 },
		{ "ALWAYSFAST", MF5_ALWAYSFAST, flags5 },
		{ "NEVERFAST", MF5_NEVERFAST, flags5 },
	};
	for (const Case& test : cases)
	{
		auto found = FindFlag(actor, test.name, nullptr);
		ASSERT_TRUE(found.has_value()) << test.name;
		EXPECT_EQ(found->flagbit, test.mask) << test.name;
		EXPECT_EQ(found->structoffset, test.word) << test.name;
	}

	// Either name sets the one bit, and either tests it.
	AActor* mobj = Spawn();
	auto hurt = FindFlag(actor, "DONTHURTSPECIES", nullptr);
	auto harm = FindFlag(actor, "DONTHARMCLASS", nullptr);
	ASSERT_TRUE(hurt && harm);
	ModActorFlag(mobj, *hurt, true);
	EXPECT_EQ(mobj->flags4, MF4_DONTHARMCLASS);
	EXPECT_NE(CheckActorFlag(mobj, *harm), 0);
	ModActorFlag(mobj, *harm, false);
	EXPECT_EQ(CheckActorFlag(mobj, *hurt), 0);
	mobj->flags = MF_SOLID;
	EXPECT_NE(CheckActorFlag(mobj, "SOLID"), 0);

	// Engine-only bits have a script field but no name a definition can use.
	SynthesizeFlagFields();
	for (const char* name : { "INCHASE", "HANDLENODELAY" })
	{
		EXPECT_FALSE(FindFlag(actor, name, nullptr).has_value()) << name;
		PSymbol* field = actor->ScriptType->MemberSymbols.FindSymbol(FName(FStringf("b%s", name).GetChars()), false);
		ASSERT_NE(field, nullptr) << name;
		// Bool fields address the byte of the word that holds the bit.
		const size_t offset = static_cast<PField*>(field)->Offset;
		EXPECT_GE(offset, offsetof(AActor, flags7)) << name;
		EXPECT_LT(offset, offsetof(AActor, flags7) + 4) << name;
	}
}

struct HookLog
{
	int calls = 0;
	void* self = nullptr;
	int argument = 0;
};
HookLog Hooked;

int RecordingHook(VMValue* params, int numparams, VMReturn*, int)
{
	Hooked.calls++;
	Hooked.self = params[0].a;
	Hooked.argument = numparams > 1 ? params[1].i : -1;
	return 0;
}

TEST_F(ActorRecordTest, HooksRunTheOwnClassesScriptFunctionOrFallBack)
{
	// Actor declares "ProbeHook" in a slot after two others; the compiler
	// would give each subclass its parent's table.
	TArray<PType*> none;
	PPrototype* prototype = NewPrototype(none, none);
	VMNativeFunction* base = calltest::NewNativeFunction("Actor.ProbeHook", &RecordingHook);
	base->Prototype = prototype;
	actor->Virtuals.Clear();
	actor->Virtuals.Push(nullptr);
	actor->Virtuals.Push(nullptr);
	base->VirtualSlot = 2;
	auto* symbol = new PFunction(actor->ScriptType, "ProbeHook");
	TArray<uint32_t> flags;
	TArray<FName> names;
	symbol->AddVariant(prototype, flags, names, base, VARF_Method | VARF_Virtual, 0);
	ASSERT_NE(actor->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);
	actor->Virtuals.Push(base);

	PClassActor* overriding = Derive("HookOverride");
	overriding->Virtuals = actor->Virtuals;
	overriding->Virtuals[2] = calltest::NewNativeFunction("HookOverride.ProbeHook", &RecordingHook);
	PClassActor* emptySlot = Derive("HookEmpty");
	emptySlot->Virtuals = actor->Virtuals;
	emptySlot->Virtuals[2] = nullptr;
	PClassActor* shortTable = Derive("HookShort");
	shortTable->Virtuals.Clear();

	static FActorHook hook("ProbeHook");
	struct Case
	{
		PClassActor* cls;
		VMFunction* expected;
	};
	const Case cases[] = {
		{ actor, base },
		{ overriding, overriding->Virtuals[2] },
		{ emptySlot, nullptr },
		{ shortTable, nullptr },
	};
	for (const Case& test : cases)
	{
		Hooked = HookLog();
		auto* mobj = static_cast<AActor*>(test.cls->CreateNew());
		EXPECT_EQ(hook.Find(mobj), test.expected) << test.cls->TypeName();
		VMValue argument(41);
		EXPECT_EQ(hook.Call(mobj, &argument, 1, nullptr, 0), test.expected != nullptr) << test.cls->TypeName();
		EXPECT_EQ(Hooked.calls, test.expected != nullptr ? 1 : 0);
		if (test.expected != nullptr)
		{
			EXPECT_EQ(Hooked.self, mobj);
			EXPECT_EQ(Hooked.argument, 41);
		}
	}
	// A hook no class declares never calls anything.
	static FActorHook missing("NoSuchHook");
	EXPECT_EQ(missing.Find(static_cast<AActor*>(overriding->CreateNew())), nullptr);
}

TEST_F(ActorRecordTest, ModelDataStartsEmptyWithTheFirstAnimationPending)
{
	auto* data = new DActorModelData;
	EXPECT_EQ(data->modelDef, nullptr);
	EXPECT_EQ(data->curAnim.flags, 1);
	EXPECT_EQ(data->curAnim.firstFrame, 0);
	EXPECT_EQ(data->curAnim.framerate, 0.f);
	EXPECT_EQ(data->models.Size(), 0u);
	EXPECT_TRUE(std::holds_alternative<std::monostate>(data->prevAnim));
	data->skinIDs.Push(FTextureID(3));
	data->models.Push({});
	data->Destroy();
	EXPECT_EQ(data->skinIDs.Size(), 0u);
}

}
