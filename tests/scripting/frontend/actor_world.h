#pragma once
// The actor classes of one test: the class registry and the built-in types
// started, the native Actor class given its script type, its actor
// information and its defaults, and the flag and property tables prepared.
// Test classes derive from Actor at run time; the script variables that
// handlers set by name are added as fields.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../objects/objects_support.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace actortest
{

// The registration record of a native, found in its section.
inline const NativeFunctionRecord* FindNativeRecord(const char* className, const char* functionName)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, className) == 0 && strcmp(record->FunctionName, functionName) == 0)
		{
			found = record;
		}
	});
	return found;
}

class ActorWorld : public ::testing::Test
{
protected:
	void SetUp() override
	{
		NetworkEntityManager::NetIDStart = 9;
		PClass::StaticInit();
		PType::StaticInit();
		actor = RUNTIME_CLASS(AActor);
		NewClassType(actor);
		AddActorInfo(actor);
		InitializeActorDefaults(actor);
		InitThingdef();
	}

	void TearDown() override
	{
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
		developer = 0;
	}

	// A class derived from parent (Actor by default) with its defaults made.
	PClassActor* Derive(const char* name, PClassActor* parent = nullptr, unsigned extraSize = 0)
	{
		PClassActor* base = parent != nullptr ? parent : actor;
		PClassActor* cls = base->CreateDerivedClass(FName(name), base->InstanceSize + extraSize);
		EXPECT_NE(cls, nullptr) << name;
		InitializeActorDefaults(cls);
		return cls;
	}

	// A script variable on a class whose defaults exist: the block grows and
	// the new field is constructed there, as the compiler's defaults pass
	// would have done.
	void AddVar(PClassActor* cls, const char* name, PType* type)
	{
		PField* field = cls->AddField(FName(name), type, 0);
		ASSERT_NE(field, nullptr) << name;
		type->SetDefaultValue(cls->DefaultsBlock, unsigned(field->Offset), &cls->SpecialInitList);
	}

	AActor* Defaults(PClassActor* cls) { return GetDefaultByType(cls); }

	PClassActor* actor = nullptr;
};

}
