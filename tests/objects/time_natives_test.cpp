// The natives of class Object that read the engine's clock, with the network
// id natives they share a test with.
#include <gtest/gtest.h>

#include "../scripting/vm/symbols_support.h"
#include "objects/object.h"
#include "utility/clock.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

namespace
{

class ObjectNatives : public symtest::ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		InitImports();
	}

	void TearDown() override
	{
		PClass::bVMOperational = false;
		ScriptWorld::TearDown();
	}

	static VMNativeFunction* Native(const char* name)
	{
		const NativeFunctionRecord* record = FindFunction(NewClassType(RUNTIME_CLASS(DObject)), name);
		EXPECT_NE(record, nullptr) << name;
		return record != nullptr ? *record->Variable : nullptr;
	}
};

TEST_F(ObjectNatives, NetworkIdsAndTime)
{
	NetworkEntityManager::InitializeNetworkEntities();
	DObject* object = new DObject(RUNTIME_CLASS(DObject));
	VMValue self(object);
	unsigned id = 12345;
	VMReturn idRet(reinterpret_cast<int*>(&id));
	ASSERT_EQ(VMCall(Native("GetNetworkID"), &self, 1, &idRet, 1), 1);
	EXPECT_EQ(id, 0u);

	VMValue enable[2] = { object, 1 };
	EXPECT_EQ(VMCall(Native("EnableNetworking"), enable, 2, nullptr, 0), 0);
	ASSERT_EQ(VMCall(Native("GetNetworkID"), &self, 1, &idRet, 1), 1);
	EXPECT_NE(id, 0u);
	EXPECT_EQ(id, object->GetNetworkID());

	void* found = nullptr;
	VMReturn entityRet(&found);
	VMValue idParam = VMValue(int(id));
	ASSERT_EQ(VMCall(Native("GetNetworkEntity"), &idParam, 1, &entityRet, 1), 1);
	EXPECT_EQ(found, object);
	VMValue badId = VMValue(int(0x7FFFFFFF));
	ASSERT_EQ(VMCall(Native("GetNetworkEntity"), &badId, 1, &entityRet, 1), 1);
	EXPECT_EQ(found, nullptr);
	EXPECT_EQ(VMCall(Native("GetNetworkEntity"), &idParam, 1, &entityRet, 0), 0) << "no result asked, none given";

	double milliseconds = -1;
	VMReturn timeRet(&milliseconds);
	EXPECT_EQ(VMCall(Native("MSTimef"), nullptr, 0, &timeRet, 1), 1);
	EXPECT_GE(milliseconds, 0.0);
	EXPECT_EQ(reinterpret_cast<void*>(&I_msTimeF), Native("MSTimef")->DirectEntry);
	int whole = -1;
	VMReturn wholeRet(&whole);
	EXPECT_EQ(VMCall(Native("MSTime"), nullptr, 0, &wholeRet, 1), 1);
	EXPECT_NE(whole, -1);

	EXPECT_EQ(VMCall(Native("Destroy"), &self, 1, nullptr, 0), 0);
	EXPECT_TRUE(object->Flags & FlagDestroyed);
	EXPECT_EQ(object->GetNetworkID(), 0u) << "destroying gives the id back";
	object->Release();
	delete object;
}

}
