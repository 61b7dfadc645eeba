// The network id registry: every networked object is entry NetworkId of
// s_netEntities, so a network message can name an object by number.

#include "objects/object.h"
#include "utility/engine_errors.h"

TArray<DObject*> NetworkEntityManager::s_netEntities;
TArray<uint32_t> NetworkEntityManager::s_openNetIDs;
int NetworkEntityManager::NetIDStart;

namespace
{
// Resize leaves new pointer entries unset; the table needs them null.
void GrowTable(unsigned size)
{
	while (NetworkEntityManager::s_netEntities.Size() < size)
	{
		NetworkEntityManager::s_netEntities.Push(nullptr);
	}
}
}

void NetworkEntityManager::InitializeNetworkEntities()
{
	if (s_netEntities.Size() == 0)
	{
		GrowTable(unsigned(NetIDStart > 0 ? NetIDStart : 0));
	}
}

void NetworkEntityManager::AddNetworkEntity(DObject* object)
{
	if (object->Flags & FlagNetworked)
	{
		return;
	}
	uint32_t id;
	if (s_openNetIDs.Size() > 0)
	{
		id = s_openNetIDs.Last();
		s_openNetIDs.Pop();
	}
	else
	{
		// The program may hand out its first id before anyone initialised
		// the table: the players' ids and 0, which names no object, are
		// never general ones. An object given one of them would keep it
		// past the removal and its freed memory would stay in the table.
		GrowTable(unsigned(NetIDStart > 1 ? NetIDStart : 1));
		id = s_netEntities.Push(nullptr);
	}
	s_netEntities[id] = object;
	object->SetNetworkID(id);
}

void NetworkEntityManager::RemoveNetworkEntity(DObject* object)
{
	if (!(object->Flags & FlagNetworked) || object->NetworkId == 0)
	{
		return;
	}
	uint32_t id = object->NetworkId;
	if (id >= uint32_t(NetIDStart))
	{
		s_openNetIDs.Push(id);
	}
	if (id < s_netEntities.Size())
	{
		s_netEntities[id] = nullptr;
	}
	object->ClearNetworkID();
}

DObject* NetworkEntityManager::GetNetworkEntity(uint32_t id)
{
	if (id == 0 || id >= s_netEntities.Size())
	{
		return nullptr;
	}
	return s_netEntities[id];
}

void NetworkEntityManager::SetClientNetworkEntity(DObject* object, uint32_t playerNumber)
{
	// Client ids sit below NetIDStart; a larger player number would take a
	// general id that the free-id stack may hand out again.
	if (playerNumber >= uint32_t(NetIDStart > 0 ? NetIDStart - 1 : 0))
	{
		I_Error("Player number %u has no client network id.\n", playerNumber);
	}
	const uint32_t id = playerNumber + 1;
	GrowTable(id + 1);
	DObject* holder = s_netEntities[id];
	if (holder == object)
	{
		return;
	}
	if (holder != nullptr)
	{
		// The two swap places: the old holder takes over whatever id the new
		// one had. A new one without an id has none to give, and id 0 names
		// no object (a holder there would never leave the table when it
		// goes): the old holder gets a general id of its own.
		holder->ClearNetworkID();
		const uint32_t previousId = (object->Flags & FlagNetworked) ? object->NetworkId : 0;
		object->ClearNetworkID();
		if (previousId != 0)
		{
			s_netEntities[previousId] = holder;
			holder->SetNetworkID(previousId);
		}
		else
		{
			s_netEntities[id] = nullptr;
			AddNetworkEntity(holder);
		}
	}
	else
	{
		object->RemoveFromNetwork();
	}
	s_netEntities[id] = object;
	object->SetNetworkID(id);
}
