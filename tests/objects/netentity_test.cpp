#include <gtest/gtest.h>

#include "utility/engine_errors.h"
#include "objects_support.h"

using objectstest::RegistryTest;

namespace
{

class NetworkIds : public RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		NetworkEntityManager::s_netEntities.Reset();
		NetworkEntityManager::s_openNetIDs.Reset();
		NetworkEntityManager::InitializeNetworkEntities();
	}

	void TearDown() override
	{
		for (DObject* object : objects)
		{
			Free(object);
		}
		NetworkEntityManager::s_netEntities.Reset();
		NetworkEntityManager::s_openNetIDs.Reset();
		RegistryTest::TearDown();
	}

	DObject* NewObject()
	{
		objects.push_back(new DObject(RUNTIME_CLASS(DObject)));
		return objects.back();
	}

	std::vector<DObject*> objects;
};

}

TEST_F(NetworkIds, TableStartsWithTheClientSlots)
{
	EXPECT_EQ(NetworkEntityManager::s_netEntities.Size(), 9u);
	// A second initialisation keeps what is there.
	DObject* object = NewObject();
	object->EnableNetworking(true);
	NetworkEntityManager::InitializeNetworkEntities();
	EXPECT_EQ(NetworkEntityManager::s_netEntities.Size(), 10u);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), object);
}

TEST_F(NetworkIds, GeneralIdsAreHandedOutAndReused)
{
	DObject* first = NewObject();
	DObject* second = NewObject();
	NetworkEntityManager::AddNetworkEntity(first);
	NetworkEntityManager::AddNetworkEntity(second);
	EXPECT_EQ(first->GetNetworkID(), 9u);
	EXPECT_EQ(second->GetNetworkID(), 10u);
	EXPECT_TRUE(first->Flags & FlagNetworked);

	// Adding a networked object again changes nothing.
	NetworkEntityManager::AddNetworkEntity(first);
	EXPECT_EQ(first->GetNetworkID(), 9u);
	EXPECT_EQ(NetworkEntityManager::s_netEntities.Size(), 11u);

	first->Destroy();
	EXPECT_EQ(first->GetNetworkID(), 0u);
	EXPECT_FALSE(first->Flags & FlagNetworked);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), nullptr);

	DObject* third = NewObject();
	third->EnableNetworking(true);
	EXPECT_EQ(third->GetNetworkID(), 9u) << "a freed id is used first";
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), third);
	EXPECT_EQ(NetworkEntityManager::s_openNetIDs.Size(), 0u);

	third->EnableNetworking(false);
	EXPECT_EQ(third->GetNetworkID(), 0u);
	EXPECT_EQ(NetworkEntityManager::s_openNetIDs.Size(), 1u);
}

TEST_F(NetworkIds, LookupOfIdsWithoutAnEntity)
{
	DObject* object = NewObject();
	NetworkEntityManager::s_netEntities[0] = object;
	struct Case
	{
		uint32_t id;
		const char* why;
	};
	const Case cases[] = {
		{ 0, "id 0 is never an entity" },
		{ 3, "an unused client id" },
		{ 9, "one past the table" },
		{ 0xFFFFFFFFu, "far beyond the table" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(c.id), nullptr) << c.why;
	}
	NetworkEntityManager::s_netEntities[0] = nullptr;
}

TEST_F(NetworkIds, ClientIdIsPlayerNumberPlusOne)
{
	DObject* pawn = NewObject();
	NetworkEntityManager::SetClientNetworkEntity(pawn, 2);
	EXPECT_EQ(pawn->GetNetworkID(), 3u);
	EXPECT_TRUE(pawn->Flags & FlagNetworked);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(3), pawn);

	const unsigned tableSize = NetworkEntityManager::s_netEntities.Size();
	NetworkEntityManager::SetClientNetworkEntity(pawn, 2);
	EXPECT_EQ(pawn->GetNetworkID(), 3u);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(3), pawn);
	EXPECT_EQ(NetworkEntityManager::s_netEntities.Size(), tableSize);
	EXPECT_EQ(NetworkEntityManager::s_openNetIDs.Size(), 0u);

	// Client ids never go on the free-id stack.
	pawn->Destroy();
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(3), nullptr);
	EXPECT_EQ(NetworkEntityManager::s_openNetIDs.Size(), 0u);
}

TEST_F(NetworkIds, ClientIdChangesHandsWithTheGeneralId)
{
	DObject* oldPawn = NewObject();
	DObject* newPawn = NewObject();
	NetworkEntityManager::SetClientNetworkEntity(oldPawn, 0);
	newPawn->EnableNetworking(true);
	ASSERT_EQ(newPawn->GetNetworkID(), 9u);

	NetworkEntityManager::SetClientNetworkEntity(newPawn, 0);
	EXPECT_EQ(newPawn->GetNetworkID(), 1u);
	EXPECT_EQ(oldPawn->GetNetworkID(), 9u);
	EXPECT_TRUE(oldPawn->Flags & FlagNetworked);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(1), newPawn);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), oldPawn);
}

// A new pawn without an id of its own (no networking asked) takes the slot:
// the old holder gets a general id, never id 0, so that the table lets go
// of it when it goes.
TEST_F(NetworkIds, ClientIdTakenByAnObjectWithoutAnIdLeavesNoHolderAtZero)
{
	DObject* oldPawn = new DObject(RUNTIME_CLASS(DObject));
	DObject* newPawn = NewObject();
	NetworkEntityManager::SetClientNetworkEntity(oldPawn, 1);
	ASSERT_EQ(newPawn->GetNetworkID(), 0u);

	NetworkEntityManager::SetClientNetworkEntity(newPawn, 1);
	EXPECT_EQ(newPawn->GetNetworkID(), 2u);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(2), newPawn);
	EXPECT_EQ(oldPawn->GetNetworkID(), 9u);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), oldPawn);
	EXPECT_EQ(NetworkEntityManager::s_netEntities[0], nullptr);

	Free(oldPawn);
	for (DObject* entry : NetworkEntityManager::s_netEntities) EXPECT_NE(entry, oldPawn);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(2), newPawn);
}

TEST_F(NetworkIds, GeneralIdGoesBackWhenAClientIdIsTaken)
{
	DObject* pawn = NewObject();
	pawn->EnableNetworking(true);
	ASSERT_EQ(pawn->GetNetworkID(), 9u);
	NetworkEntityManager::SetClientNetworkEntity(pawn, 4);
	EXPECT_EQ(pawn->GetNetworkID(), 5u);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), nullptr);
	ASSERT_EQ(NetworkEntityManager::s_openNetIDs.Size(), 1u);
	EXPECT_EQ(NetworkEntityManager::s_openNetIDs[0], 9u);
}

TEST_F(NetworkIds, PlayerNumberBeyondTheClientIdsIsRefused)
{
	DObject* pawn = NewObject();
	for (uint32_t player : { 8u, 9u, 1000u })
	{
		EXPECT_THROW(NetworkEntityManager::SetClientNetworkEntity(pawn, player), CRecoverableError) << player;
	}
	EXPECT_EQ(pawn->GetNetworkID(), 0u);
	EXPECT_EQ(NetworkEntityManager::s_netEntities.Size(), 9u);
}

TEST_F(NetworkIds, IdHelpersTouchOnlyTheObject)
{
	DObject* object = NewObject();
	object->SetNetworkID(42);
	EXPECT_EQ(object->GetNetworkID(), 42u);
	object->SetNetworkID(43);
	EXPECT_EQ(object->GetNetworkID(), 42u) << "a networked object keeps its id";
	object->ClearNetworkID();
	EXPECT_EQ(object->GetNetworkID(), 0u);
	EXPECT_FALSE(object->Flags & FlagNetworked);
	EXPECT_EQ(NetworkEntityManager::s_netEntities.Size(), 9u);
}

TEST_F(NetworkIds, FreedObjectLeavesTheTable)
{
	DObject* object = new DObject(RUNTIME_CLASS(DObject));
	object->EnableNetworking(true);
	ASSERT_EQ(NetworkEntityManager::GetNetworkEntity(9), object);
	Free(object);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), nullptr);
}

// The running program sets the first general id but never initialises the
// table: the level's first actor, a player's pawn, is networked into an
// empty table, then takes its client id. Entering the level again frees the
// pawn; its client slot must not keep the freed memory for the next pawn.
TEST_F(NetworkIds, PawnNetworkedIntoAnUninitialisedTableLeavesItsClientSlotWhenFreed)
{
	NetworkEntityManager::s_netEntities.Reset();
	DObject* pawn = new DObject(RUNTIME_CLASS(DObject));
	pawn->EnableNetworking(true);
	EXPECT_EQ(pawn->GetNetworkID(), 9u) << "a general id, never 0 nor a player's";
	NetworkEntityManager::SetClientNetworkEntity(pawn, 0);
	EXPECT_EQ(pawn->GetNetworkID(), 1u);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(9), nullptr);
	Free(pawn);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(1), nullptr);
	for (DObject* entry : NetworkEntityManager::s_netEntities) EXPECT_NE(entry, pawn);

	DObject* reborn = NewObject();
	reborn->EnableNetworking(true);
	NetworkEntityManager::SetClientNetworkEntity(reborn, 0);
	EXPECT_EQ(NetworkEntityManager::GetNetworkEntity(1), reborn);
}
