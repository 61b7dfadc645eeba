#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objects/registration_sections.h"
#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "objects_support.h"
#include "records.h"

using objectstest::PrintCapture;
using objectstest::RegistryTest;

namespace
{

// A record shaped like the ones IMPLEMENT_CLASS lays down, outside any section.
ClassReg MakeRecord(const char* name, ClassReg* parent)
{
	return ClassReg{ nullptr, name, parent, nullptr, nullptr, &ConstructNativeObject<DObject>, nullptr, sizeof(DObject) };
}

int SlotIndex(const FAutoSeg& seg, const void* record)
{
	for (size_t i = 0; i < seg.Size(); ++i)
	{
		if (seg.Begin()[i] == record)
		{
			return int(i);
		}
	}
	return -1;
}

}

using ClassLookup = RegistryTest;

TEST_F(ClassLookup, FindsRegisteredNamesOnly)
{
	PClass* object = RUNTIME_CLASS(DObject);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(PClass::FindClass("Object"), object);
	EXPECT_EQ(PClass::FindClass("object"), object) << "names are case-insensitive";
	EXPECT_EQ(object->ParentClass, nullptr);
	EXPECT_EQ(object->InstanceSize, 40u);
	EXPECT_EQ(object->NativeConstructor, &ConstructNativeObject<DObject>);
	EXPECT_FALSE(object->RuntimeDefined);

	// The C++ name is not a class name, and the name None never is.
	EXPECT_EQ(PClass::FindClass("DObject"), nullptr);
	EXPECT_EQ(PClass::FindClass(FName(NAME_None)), nullptr);
	EXPECT_EQ(PClass::FindClass("NoSuchClassAnywhere"), nullptr);
}

TEST_F(ClassLookup, NativeClassIsTheNearestCompiledAncestor)
{
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	PClass* scripted = probe->CreateDerivedClass("ScriptedProbe", 96);
	ASSERT_NE(scripted, nullptr);
	PClass* deeper = scripted->CreateDerivedClass("DeeperProbe", 128);
	ASSERT_NE(deeper, nullptr);

	struct Case
	{
		PClass* cls;
		const PClass* native;
	};
	for (const Case& c : { Case{ deeper, probe }, Case{ scripted, probe }, Case{ probe, probe },
			 Case{ RUNTIME_CLASS(DObject), RUNTIME_CLASS(DObject) } })
	{
		EXPECT_EQ(c.cls->NativeClass(), c.native) << c.cls->TypeName();
	}
}

TEST_F(ClassLookup, DescendantTestAndParentSearch)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	PClass* scripted = probe->CreateDerivedClass("ScriptedProbe", 96);
	PClass* sibling = object->CreateDerivedClass("SiblingProbe", 48);

	struct Case
	{
		PClass* cls;
		PClass* ancestor;
		bool expected;
	};
	const Case cases[] = {
		{ scripted, scripted, true }, // its own descendant
		{ scripted, probe, true },
		{ scripted, object, true },
		{ probe, scripted, false },
		{ sibling, probe, false },
		{ scripted, nullptr, false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.cls->IsDescendantOf(c.ancestor), c.expected)
			<< c.cls->TypeName() << " of " << (c.ancestor ? c.ancestor->TypeName() : "null");
	}

	EXPECT_EQ(scripted->FindParentClass("LifeProbe"), probe);
	EXPECT_EQ(scripted->FindParentClass("ScriptedProbe"), scripted);
	EXPECT_EQ(scripted->FindParentClass("SiblingProbe"), nullptr);
	EXPECT_TRUE(scripted->IsDescendantOf(FName("Object")));
}

using ClassRegistration = RegistryTest;

TEST_F(ClassRegistration, NativeRecordFillsTheDescriptor)
{
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	ASSERT_NE(probe, nullptr);
	EXPECT_EQ(probe, PClass::FindClass("LifeProbe"));
	EXPECT_EQ(probe->ParentClass, RUNTIME_CLASS(DObject));
	EXPECT_EQ(probe->InstanceSize, sizeof(DLifeProbe));
	EXPECT_EQ(probe->NativeConstructor, &ConstructNativeObject<DLifeProbe>);

	// Both pointer members, then the end marker.
	ASSERT_NE(probe->NativePointers, nullptr);
	DLifeProbe* instance = Create<DLifeProbe>();
	const auto* base = reinterpret_cast<const char*>(instance);
	EXPECT_EQ(probe->NativePointers[0], size_t(reinterpret_cast<const char*>(&instance->target) - base));
	EXPECT_EQ(probe->NativePointers[1], size_t(reinterpret_cast<const char*>(&instance->other) - base));
	EXPECT_EQ(probe->NativePointers[2], ~size_t(0));
	Free(instance);
	EXPECT_EQ(RUNTIME_CLASS(DObject)->NativePointers, nullptr);

	PClass* abstract = RUNTIME_CLASS(DAbstractProbe);
	ASSERT_NE(abstract, nullptr);
	EXPECT_EQ(abstract->NativeConstructor, nullptr);
}

TEST_F(ClassRegistration, NamesDifferingOnlyInThePrefixAreDuplicates)
{
	ClassReg first = MakeRecord("DFoo", &DObject::RegistrationInfo);
	ClassReg second = MakeRecord("AFoo", &DObject::RegistrationInfo);

	PClass* registered = first.RegisterClass();
	ASSERT_NE(registered, nullptr);
	try
	{
		second.RegisterClass();
		FAIL() << "the second record was accepted";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Tried to register class 'Foo' more than once.\n");
	}
	EXPECT_EQ(PClass::FindClass("Foo"), registered);
	EXPECT_EQ(first.RegisterClass(), registered) << "a registered record returns its descriptor";
}

TEST_F(ClassRegistration, AncestorsRegisterOnDemand)
{
	ClassReg grandparent = MakeRecord("DDemandGrand", &DObject::RegistrationInfo);
	ClassReg parent = MakeRecord("DDemandParent", &grandparent);
	ClassReg child = MakeRecord("DDemandChild", &parent);

	PClass* childClass = child.RegisterClass();
	ASSERT_NE(parent.MyClass, nullptr);
	ASSERT_NE(grandparent.MyClass, nullptr);
	EXPECT_EQ(childClass->ParentClass, parent.MyClass);
	EXPECT_EQ(parent.MyClass->ParentClass, grandparent.MyClass);
	EXPECT_EQ(grandparent.MyClass->ParentClass, RUNTIME_CLASS(DObject));
	EXPECT_EQ(PClass::FindClass("DemandGrand"), grandparent.MyClass);
}

TEST_F(ClassRegistration, SectionChildBeforeItsParentGetsItsParent)
{
	const int childSlot = SlotIndex(AutoSegs::TypeInfos, &SectionChildRecord);
	const int parentSlot = SlotIndex(AutoSegs::TypeInfos, &SectionParentRecord);
	ASSERT_GE(childSlot, 0);
	ASSERT_GE(parentSlot, 0);
	ASSERT_LT(childSlot, parentSlot) << "the section order this test relies on changed";

	PClass* child = PClass::FindClass("SectionChild");
	PClass* parent = PClass::FindClass("SectionParent");
	ASSERT_NE(child, nullptr);
	ASSERT_NE(parent, nullptr);
	EXPECT_EQ(child->ParentClass, parent);
	EXPECT_EQ(parent->ParentClass, RUNTIME_CLASS(DObject));
}

TEST_F(ClassRegistration, AllClassesAreInByteOrderOfTheirNames)
{
	std::vector<std::string> names;
	for (PClass* cls : PClass::AllClasses)
	{
		names.push_back(cls->TypeName());
	}
	EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
		[](const std::string& a, const std::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; }));

	auto zeta = std::find(names.begin(), names.end(), "ZetaOrder");
	auto alpha = std::find(names.begin(), names.end(), "alphaOrder");
	ASSERT_NE(zeta, names.end());
	ASSERT_NE(alpha, names.end());
	EXPECT_LT(zeta, alpha) << "an upper-case letter sorts before every lower-case one";
}

TEST_F(ClassRegistration, FillerSlotsAreSkipped)
{
	int filler = 0;
	int records = 0;
	for (size_t i = 0; i < AutoSegs::TypeInfos.Size(); ++i)
	{
		if (reinterpret_cast<uintptr_t>(AutoSegs::TypeInfos.Begin()[i]) < FAutoSeg::FirstRecordAddress)
		{
			filler++;
		}
		else
		{
			records++;
		}
	}
	EXPECT_GE(filler, 2) << "the test records' filler slots are missing from the section";
	// Every real record made exactly one descriptor, and nothing else did.
	EXPECT_EQ(PClass::AllClasses.Size(), unsigned(records));
}

TEST_F(ClassRegistration, WpNoChangeIsAReleasedObject)
{
	ASSERT_NE(WP_NOCHANGE, nullptr);
	EXPECT_EQ(WP_NOCHANGE->GetClass(), RUNTIME_CLASS(DObject));
	EXPECT_TRUE(WP_NOCHANGE->Flags & FlagReleased);
	for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		EXPECT_NE(object, WP_NOCHANGE);
	}
}

using RegistrationSections = RegistryTest;

TEST_F(RegistrationSections, RecordInAnUnreferencedFileIsRegistered)
{
	PClass* found = PClass::FindClass("UnreferencedProbe");
	ASSERT_NE(found, nullptr);
	EXPECT_EQ(found->ParentClass, RUNTIME_CLASS(DObject));
	EXPECT_GT(found->InstanceSize, sizeof(DObject));

	// Its constructor is reachable only through the record.
	DObject* object = found->CreateNew();
	EXPECT_EQ(object->GetClass(), found);
	EXPECT_EQ(object->StaticType(), found);
	Free(object);
}

TEST_F(RegistrationSections, ActionRecordIsFoundInItsSection)
{
	std::vector<const char*> names;
	AutoSegs::ActionFunctons.ForEach<ProbeActionRecord>([&](ProbeActionRecord* record) { names.push_back(record->name); });
	ASSERT_EQ(std::count(names.begin(), names.end(), ProbeAction.name), 1);
	EXPECT_STREQ(AutoSegs::ActionFunctons.GetName(), "areg");
}

TEST_F(RegistrationSections, SectionsWithoutRecordsAreEmpty)
{
	// Nothing in this program registers map-information options.
	EXPECT_EQ(AutoSegs::MapInfoOptions.Size(), 0u);
	int visited = 0;
	AutoSegs::MapInfoOptions.ForEach<void>([&](void*) { visited++; });
	EXPECT_EQ(visited, 0);
}

using ClassCreation = RegistryTest;

TEST_F(ClassCreation, DerivedClassTakesItsParentsTraits)
{
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	probe->MetaBlockSize = 24;
	bool created = false;
	PClass* derived = probe->CreateDerivedClass("DerivedProbe", 80, &created);
	probe->MetaBlockSize = 0;
	ASSERT_NE(derived, nullptr);
	EXPECT_TRUE(created);
	EXPECT_EQ(PClass::FindClass("DerivedProbe"), derived);
	EXPECT_EQ(derived->ParentClass, probe);
	EXPECT_TRUE(derived->RuntimeDefined);
	EXPECT_EQ(derived->InstanceSize, 80u);
	EXPECT_EQ(derived->MetaBlockSize, 24u);
	EXPECT_EQ(derived->NativeConstructor, probe->NativeConstructor);
}

TEST_F(ClassCreation, ExistingRealClassIsNotCreatedAgain)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* first = object->CreateDerivedClass("Twice", 64);
	ASSERT_NE(first, nullptr);

	for (const char* name : { "Twice", "LifeProbe", "Object" })
	{
		bool created = true;
		EXPECT_EQ(object->CreateDerivedClass(name, 64, &created), nullptr) << name;
		EXPECT_FALSE(created) << name;
	}
	EXPECT_EQ(PClass::FindClass("Twice"), first);
}

TEST_F(ClassCreation, PlaceholderIsReusedByItsParentsTree)
{
	PClass* base = RUNTIME_CLASS(DObject)->CreateDerivedClass("TentBase", 64);
	PClass* below = base->CreateDerivedClass("TentBelow", 72);

	struct Case
	{
		const char* name;
		PClass* definer;
	};
	const Case cases[] = {
		{ "DefinedByItsParent", base },
		{ "DefinedByADescendant", below },
	};
	for (const Case& c : cases)
	{
		PClass* placeholder = base->FindClassTentative(c.name);
		ASSERT_NE(placeholder, nullptr) << c.name;
		EXPECT_EQ(placeholder->InstanceSize, PClass::PlaceholderSize) << c.name;
		EXPECT_EQ(placeholder->ParentClass, base) << c.name;
		EXPECT_TRUE(placeholder->RuntimeDefined) << c.name;

		const unsigned classCount = PClass::AllClasses.Size();
		bool created = false;
		PClass* defined = c.definer->CreateDerivedClass(c.name, 100, &created);
		EXPECT_EQ(defined, placeholder) << c.name;
		EXPECT_TRUE(created) << c.name;
		EXPECT_EQ(defined->InstanceSize, 100u) << c.name;
		EXPECT_EQ(defined->ParentClass, c.definer) << c.name;
		EXPECT_EQ(PClass::FindClass(c.name), placeholder) << c.name;
		EXPECT_EQ(PClass::AllClasses.Size(), classCount) << "no second descriptor";
	}
}

TEST_F(ClassCreation, PlaceholderRefusesAClassOutsideItsParentsTree)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* base = object->CreateDerivedClass("TentBase", 64);
	PClass* outsider = object->CreateDerivedClass("Outsider", 64);
	PClass* placeholder = base->FindClassTentative("TentLater");

	try
	{
		outsider->CreateDerivedClass("TentLater", 100);
		FAIL() << "a class outside the tree defined the placeholder";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "TentLater must inherit from TentBase but doesn't.");
	}
	EXPECT_EQ(placeholder->InstanceSize, PClass::PlaceholderSize);
	EXPECT_EQ(placeholder->ParentClass, base);
}

TEST_F(ClassCreation, TentativeLookupReturnsAnyExistingClass)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	PClass* unrelated = object->CreateDerivedClass("Unrelated", 64);
	const unsigned classCount = PClass::AllClasses.Size();

	EXPECT_EQ(probe->FindClassTentative("Unrelated"), unrelated);
	EXPECT_EQ(probe->FindClassTentative("Object"), object);
	EXPECT_EQ(probe->FindClassTentative(FName(NAME_None)), nullptr);
	EXPECT_EQ(PClass::AllClasses.Size(), classCount) << "no placeholder was made";

	// A second tentative lookup finds the placeholder the first one made.
	PClass* placeholder = probe->FindClassTentative("NotYetDefined");
	EXPECT_EQ(object->FindClassTentative("NotYetDefined"), placeholder);
	EXPECT_EQ(PClass::AllClasses.Size(), classCount + 1);
}

TEST_F(ClassCreation, DeriveMakesARuntimeChild)
{
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	PClass manual;
	manual.InstanceSize = 77;
	probe->Derive(&manual, "ManualChild");
	EXPECT_TRUE(manual.RuntimeDefined);
	EXPECT_EQ(manual.ParentClass, probe);
	EXPECT_EQ(manual.NativeConstructor, probe->NativeConstructor);
	EXPECT_EQ(manual.ClassName, FName("ManualChild"));
	EXPECT_EQ(manual.InstanceSize, 77u) << "Derive leaves the size alone";
	EXPECT_EQ(PClass::FindClass("ManualChild"), nullptr) << "Derive does not enter the registry";
	// The stack descriptor must not be deleted by the shut-down.
	PClass::AllClasses.Delete(PClass::AllClasses.Find(&manual));
}

using ObjectCreation = RegistryTest;

TEST_F(ObjectCreation, WithoutDefaultsEverythingAfterTheHeaderIsZero)
{
	PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass("ZeroFilled", 72);
	DObject* object = cls->CreateNew();

	EXPECT_EQ(GC::Root, object);
	EXPECT_EQ(object->ObjectClass, cls);
	EXPECT_EQ(object->NetworkId, 0u);
	EXPECT_EQ(object->Flags, uint32_t(FlagWhiteA));
	const auto* bytes = reinterpret_cast<const uint8_t*>(object);
	for (unsigned i = sizeof(DObject); i < 72; ++i)
	{
		EXPECT_EQ(bytes[i], 0) << "byte " << i;
	}
	Free(object);
}

TEST_F(ObjectCreation, DefaultsAreCopiedWithTheirTransientBit)
{
	struct Case
	{
		uint32_t defaultFlags;
		uint32_t expectedFlags;
	};
	const Case cases[] = {
		{ FlagTransient | FlagDestroyed | FlagBlack, FlagWhiteA | FlagTransient },
		{ FlagDestroyed | FlagNetworked, FlagWhiteA },
	};
	int index = 0;
	for (const Case& c : cases)
	{
		const FName name(("WithDefaults" + std::to_string(index++)).c_str());
		PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass(name, 64);
		cls->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(64, 1));
		for (unsigned i = sizeof(DObject); i < 64; ++i)
		{
			cls->DefaultsBlock[i] = uint8_t(0xA0 + i);
		}
		// The header's flag word is at byte 32, the network id at 36.
		memcpy(cls->DefaultsBlock + 32, &c.defaultFlags, 4);
		const uint32_t staleId = 1234;
		memcpy(cls->DefaultsBlock + 36, &staleId, 4);

		DObject* object = cls->CreateNew();
		EXPECT_EQ(object->Flags, c.expectedFlags);
		EXPECT_EQ(object->NetworkId, 0u);
		EXPECT_EQ(object->ObjectClass, cls);
		EXPECT_EQ(object->NextObject, nullptr);
		const auto* bytes = reinterpret_cast<const uint8_t*>(object);
		for (unsigned i = sizeof(DObject); i < 64; ++i)
		{
			EXPECT_EQ(bytes[i], uint8_t(0xA0 + i)) << "byte " << i;
		}
		Free(object);
	}
}

TEST_F(ObjectCreation, NativeConstructorRunsOverTheInstance)
{
	DLifeProbe* probe = Create<DLifeProbe>();
	ASSERT_NE(probe, nullptr);
	EXPECT_EQ(probe->GetClass(), RUNTIME_CLASS(DLifeProbe));
	EXPECT_TRUE(probe->IsKindOf(RUNTIME_CLASS(DObject)));
	EXPECT_EQ(probe->destroyCalls, 0);
	probe->Destroy();
	EXPECT_EQ(probe->destroyCalls, 1) << "the virtual table is the native class's";
	Free(probe);
}

TEST_F(ObjectCreation, UninstantiableClassesAreRefusedBeforeAllocating)
{
	PClass* abstractScript = RUNTIME_CLASS(DObject)->CreateDerivedClass("AbstractScript", 64);
	abstractScript->IsAbstract = true;
	PClass* placeholder = RUNTIME_CLASS(DObject)->FindClassTentative("StillPlaceholder");

	struct Case
	{
		PClass* cls;
		const char* message;
	};
	const Case cases[] = {
		{ abstractScript, "Attempt to instantiate abstract class AbstractScript." },
		{ RUNTIME_CLASS(DAbstractProbe), "Attempt to instantiate abstract class AbstractProbe." },
		{ placeholder, "Attempt to instantiate abstract class StillPlaceholder." },
	};
	for (const Case& c : cases)
	{
		const size_t allocatedBefore = GC::AllocBytes;
		try
		{
			c.cls->CreateNew();
			ADD_FAILURE() << c.cls->TypeName() << " was instantiated";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), c.message);
		}
		EXPECT_EQ(GC::AllocBytes, allocatedBefore) << c.cls->TypeName();
		EXPECT_EQ(GC::Root, nullptr) << c.cls->TypeName();
	}
}

TEST_F(ObjectCreation, TooSmallSizeIsRefused)
{
	PClass* tiny = RUNTIME_CLASS(DObject)->CreateDerivedClass("Tiny", 8);
	const size_t allocatedBefore = GC::AllocBytes;
	EXPECT_THROW(tiny->CreateNew(), CRecoverableError);
	EXPECT_EQ(GC::AllocBytes, allocatedBefore);
}

TEST(RegistryRestart, ShutdownAndInitRegisterEverythingAgain)
{
	NetworkEntityManager::NetIDStart = 9;
	PClass::StaticInit();
	const unsigned classCount = PClass::AllClasses.Size();
	PClass* derived = RUNTIME_CLASS(DObject)->CreateDerivedClass("LivesOneRun", 64);
	ASSERT_NE(derived, nullptr);

	PClass::StaticShutdown();
	EXPECT_TRUE(PClass::bShutdown);
	EXPECT_FALSE(PClass::bVMOperational);
	EXPECT_EQ(WP_NOCHANGE, nullptr);
	EXPECT_EQ(PClass::AllClasses.Size(), 0u);
	EXPECT_EQ(PClass::ClassMap.CountUsed(), 0u);
	EXPECT_EQ(PClass::ClassMap.NodeCount(), 1u);
	EXPECT_EQ(DObject::RegistrationInfo.MyClass, nullptr);
	EXPECT_EQ(SectionChildRecord.MyClass, nullptr);

	PClass::bShutdown = false;
	PClass::StaticInit();
	EXPECT_EQ(PClass::AllClasses.Size(), classCount);
	ASSERT_NE(PClass::FindClass("Object"), nullptr);
	EXPECT_EQ(PClass::FindClass("Object"), RUNTIME_CLASS(DObject));
	EXPECT_EQ(PClass::FindClass("LivesOneRun"), nullptr) << "run-time classes end with their run";
	EXPECT_EQ(PClass::FindClass("SectionChild")->ParentClass, PClass::FindClass("SectionParent"));
	ASSERT_NE(WP_NOCHANGE, nullptr);
	EXPECT_EQ(WP_NOCHANGE->GetClass(), RUNTIME_CLASS(DObject));

	PClass::StaticShutdown();
	PClass::bShutdown = false;
}

TEST(RegistryRestart, VMCachesAreClearedAtShutdown)
{
	PClass::StaticInit();
	VMFunction* cached = reinterpret_cast<VMFunction*>(uintptr_t(0x123456));
	PClass::FunctionPtrList.Push(&cached);
	PClass::bVMOperational = true;
	PClass::StaticShutdown();
	PClass::bShutdown = false;
	EXPECT_EQ(cached, nullptr);
	EXPECT_EQ(PClass::FunctionPtrList.Size(), 0u);
	EXPECT_FALSE(PClass::bVMOperational);
}

TEST(ClassRecords, RecordWithoutAUsableNameIsRefused)
{
	ClassReg unnamed = MakeRecord("D", &DObject::RegistrationInfo);
	PClass cls;
	EXPECT_THROW(unnamed.SetupClass(&cls), CRecoverableError);
	EXPECT_EQ(unnamed.MyClass, nullptr);
	PClass::AllClasses.Delete(PClass::AllClasses.Find(&cls));
}

// The services are dropped while the VM still counts as running, before the
// shut-down's collections that free them; without the hook there are none.
TEST(ClassRegistryShutdown, ReleasesServicesThroughTheHookFirst)
{
	static int calls;
	static bool vmRunningAtRelease;
	calls = 0;
	vmRunningAtRelease = false;
	void (*const saved)() = ReleaseServicesHook;
	for (bool hooked : { true, false })
	{
		ReleaseServicesHook = hooked ? +[] {
			calls++;
			vmRunningAtRelease = PClass::bVMOperational;
		} : nullptr;
		objectstest::StartRegistry();
		PClass::bVMOperational = true;
		objectstest::StopRegistry();
	}
	ReleaseServicesHook = saved;
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(vmRunningAtRelease);
}
