// The natives that class Object offers to scripts.

#include "objects/object.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

// Scripts test an object for a pending destruction through this bit of the
// header's flag word; an object they still hold may already be destroyed.
static NativeFieldRecord DObject_bDestroyed_FieldRecord = { "DObject", "bDestroyed", DObject::FlagsOffset,
	uint32_t(sizeof(uint32_t)), FlagDestroyed };
static NativeFieldRecord* DObject_bDestroyed_FieldSlot VELMOR_REGISTRATION(freg) = &DObject_bDestroyed_FieldRecord;

VELMOR_NATIVE(DObject, Destroy)
{
	VELMOR_NATIVE_SELF(DObject);
	self->Destroy();
	return 0;
}

static unsigned GetNetworkIDDirect(DObject* self)
{
	return self->GetNetworkID();
}

VELMOR_NATIVE_DIRECT(DObject, GetNetworkID, GetNetworkIDDirect)
{
	VELMOR_NATIVE_SELF(DObject);
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(int(self->GetNetworkID()));
	return 1;
}

static void EnableNetworkingDirect(DObject* self, int enable)
{
	self->EnableNetworking(enable != 0);
}

VELMOR_NATIVE_DIRECT(DObject, EnableNetworking, EnableNetworkingDirect)
{
	VELMOR_NATIVE_SELF(DObject);
	self->EnableNetworking(param[1].i != 0);
	return 0;
}

static DObject* GetNetworkEntityDirect(unsigned id)
{
	return NetworkEntityManager::GetNetworkEntity(id);
}

VELMOR_NATIVE_DIRECT(DObject, GetNetworkEntity, GetNetworkEntityDirect)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetPointer(NetworkEntityManager::GetNetworkEntity(unsigned(param[0].i)));
	return 1;
}
