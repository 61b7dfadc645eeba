#include <gtest/gtest.h>

#include "objects/garbage_collector.h"
#include "utility/engine_errors.h"
#include "engineservice_support.h"

using servicetest::EngineServices;

namespace
{

bool InObjectList(const DObject* wanted)
{
	for (const DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		if (object == wanted)
		{
			return true;
		}
	}
	return false;
}

size_t ObjectCount()
{
	size_t count = 0;
	for (const DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		count++;
	}
	return count;
}

class Services : public EngineServices
{
protected:
	PClass* Derive(PClass* parent, const char* name)
	{
		PClass* cls = parent->CreateDerivedClass(name, sizeof(DObject));
		EXPECT_NE(cls, nullptr) << name;
		return cls;
	}

	DObject* ServiceOf(const char* name)
	{
		DObject** found = AllServices.Map.CheckKey(uint32_t(FName(name).GetIndex()));
		return found != nullptr ? *found : nullptr;
	}

	void MakeTwoServices()
	{
		service = Derive(RUNTIME_CLASS(DObject), "Service");
		first = Derive(service, "ProbeServiceA");
		second = Derive(service, "ProbeServiceB");
		Derive(RUNTIME_CLASS(DObject), "ProbeNotAService");
	}

	PClass* service = nullptr;
	PClass* first = nullptr;
	PClass* second = nullptr;
};

TEST_F(Services, OneTransientInstancePerServiceClass)
{
	MakeTwoServices();
	const int32_t revision = AllServices.Info->Revision;
	InitServices();

	ASSERT_EQ(AllServices.Map.CountUsed(), 2u);
	DObject* a = ServiceOf("ProbeServiceA");
	DObject* b = ServiceOf("ProbeServiceB");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(a->GetClass(), first);
	EXPECT_EQ(b->GetClass(), second);
	EXPECT_TRUE(a->Flags & FlagTransient) << "services are never saved";
	EXPECT_TRUE(b->Flags & FlagTransient);
	EXPECT_EQ(ServiceOf("Service"), nullptr) << "the base class is no service itself";
	EXPECT_EQ(ServiceOf("ProbeNotAService"), nullptr);
	EXPECT_EQ(AllServices.Info->Revision, revision) << "filling at start-up is no change scripts see";
	EXPECT_EQ(AllServices.Info->Owner, &AllServices);

	// What a script reads through the map's own methods.
	EXPECT_EQ(MapCountUsed(&AllServices), 2u);
	EXPECT_EQ(MapGet(&AllServices, unsigned(FName("ProbeServiceB").GetIndex())), b);
	EXPECT_EQ(MapCheckKey(&AllServices, unsigned(FName("ProbeNotAService").GetIndex())), 0);
}

TEST_F(Services, TheMapKeepsServicesAliveThroughCollections)
{
	MakeTwoServices();
	InitServices();
	DObject* a = ServiceOf("ProbeServiceA");
	DObject* b = ServiceOf("ProbeServiceB");
	// An instance nothing holds, for contrast.
	first->CreateNew();
	const size_t before = ObjectCount();

	GC::FullGC();
	EXPECT_EQ(ObjectCount(), before - 1) << "only the unheld instance went";
	EXPECT_TRUE(InObjectList(a));
	EXPECT_TRUE(InObjectList(b));
	EXPECT_FALSE(a->Flags & FlagDestroyed);
	EXPECT_EQ(ServiceOf("ProbeServiceA"), a);
	EXPECT_EQ(ServiceOf("ProbeServiceB"), b);

	// Emptied, the map keeps nothing alive, and walks over it go stale.
	const int32_t revision = AllServices.Info->Revision;
	ClearServices();
	EXPECT_NE(AllServices.Info->Revision, revision);
	EXPECT_EQ(AllServices.Map.CountUsed(), 0u);
	EXPECT_EQ(AllServices.Map.NodeCount(), 1u);
	GC::FullGC();
	EXPECT_EQ(ObjectCount(), before - 3);
}

TEST_F(Services, ADestroyedServiceReadsAsNull)
{
	MakeTwoServices();
	InitServices();
	ServiceOf("ProbeServiceA")->Destroy();
	GC::FullGC();
	DObject** slot = AllServices.Map.CheckKey(uint32_t(FName("ProbeServiceA").GetIndex()));
	ASSERT_NE(slot, nullptr) << "the entry stays";
	EXPECT_EQ(*slot, nullptr) << "the marker cleared the pointer it was handed";
	EXPECT_NE(ServiceOf("ProbeServiceB"), nullptr);
}

TEST_F(Services, DescendantsOfServicesAreServices)
{
	MakeTwoServices();
	PClass* grandchild = Derive(first, "ProbeServiceA2");
	InitServices();
	EXPECT_EQ(AllServices.Map.CountUsed(), 3u);
	ASSERT_NE(ServiceOf("ProbeServiceA2"), nullptr);
	EXPECT_EQ(ServiceOf("ProbeServiceA2")->GetClass(), grandchild);
}

TEST_F(Services, NoServiceClassNoServices)
{
	Derive(RUNTIME_CLASS(DObject), "ProbeNotAService");
	InitServices();
	EXPECT_EQ(AllServices.Map.CountUsed(), 0u);
}

TEST_F(Services, StartingAgainReplacesAndMarksOnce)
{
	MakeTwoServices();
	InitServices();
	const unsigned markers = GC::markers.Size();
	DObject* old = ServiceOf("ProbeServiceA");
	InitServices();
	EXPECT_EQ(GC::markers.Size(), markers) << "the marker is registered once";
	EXPECT_EQ(AllServices.Map.CountUsed(), 2u);
	EXPECT_NE(ServiceOf("ProbeServiceA"), old);
	EXPECT_TRUE(ServiceOf("ProbeServiceA")->Flags & FlagTransient);
}

TEST_F(Services, AnAbstractServiceIsAStartUpError)
{
	MakeTwoServices();
	first->IsAbstract = true;
	try
	{
		InitServices();
		FAIL() << "an abstract service was instantiated";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Attempt to instantiate abstract class ProbeServiceA.");
	}
}

TEST_F(Services, TheMapIsTheScriptGlobalAllServices)
{
	const NativeFieldRecord* field = FindField(nullptr, "AllServices");
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->FieldOffset, reinterpret_cast<uintptr_t>(&AllServices));
	EXPECT_EQ(field->FieldSize, 32u);
	EXPECT_EQ(AllServices.Info->RefCount, 1);
}

TEST_F(Services, ShutDownOfTheRegistryEmptiesTheMap)
{
	MakeTwoServices();
	InitServices();
	ASSERT_EQ(AllServices.Map.CountUsed(), 2u);
	const size_t before = ObjectCount();
	// The registry's own shut-down, as the engine's clean-up runs it: its
	// collections then free the services along with the classes' objects.
	PClass::StaticShutdown();
	EXPECT_EQ(AllServices.Map.CountUsed(), 0u);
	EXPECT_LE(ObjectCount(), before - 2);

	// The fixture shuts the registry down once more after the test.
	PClass::bShutdown = false;
	PClass::StaticInit();
	PType::StaticInit();
}

}
