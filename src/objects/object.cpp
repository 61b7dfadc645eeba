#include "objects/object.h"

#include "console/dispatch.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "utility/allocator.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "objects/virtual_index.h"
#include "scripting/vm/vm.h"

// DObject has no parent record: it is the root of the class tree.
constinit ClassReg DObject::RegistrationInfo = { nullptr, "DObject", nullptr, nullptr, nullptr,
	&ConstructNativeObject<DObject>, nullptr, sizeof(DObject) };
static ClassReg* DObject_ClassRecord VELMOR_REGISTRATION(creg) = &DObject::RegistrationInfo;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(DObject, Flags) == DObject::FlagsOffset, "the header layout is fixed");
#pragma GCC diagnostic pop

void* DObject::operator new(size_t size)
{
	return M_Calloc(size, 1);
}

void DObject::operator delete(void* block)
{
	M_Free(block);
}

// The constructors set the header only: PClass::CreateNew runs them over a
// copy of the class defaults, which must survive in the members below.
DObject::DObject()
	: DObject(nullptr)
{
}

DObject::DObject(PClass* cls)
	: ObjectClass(cls), NextObject(GC::Root), GCLink(nullptr), Flags(uint32_t(GC::CurrentWhite) & FlagWhiteBits), NetworkId(0)
{
	GC::Root = this;
}

DObject::~DObject()
{
	if (PClass::bShutdown)
	{
		return;
	}
	if (!(Flags & FlagCollecting))
	{
		if (!(Flags & (FlagDeleteOk | FlagReleased)))
		{
			Printf("Warning: '%s' is freed outside the GC process.\n",
				ObjectClass != nullptr ? ObjectClass->TypeName() : "==some object==");
		}
		if (!(Flags & FlagReleased))
		{
			Release();
		}
	}
	if (ObjectClass != nullptr)
	{
		ObjectClass->DestroySpecials(this);
	}
	// A freed object must not stay reachable through its network id.
	RemoveFromNetwork();
}

// The script side of OnDestroy: a class's script override runs through its
// virtual slot, before the native one.
static void CallScriptOnDestroy(DObject* object)
{
	static uint32_t onDestroySlot = 0xFFFFFFFFu;
	if (onDestroySlot == 0xFFFFFFFFu)
	{
		// Kept only once found: until the script package declares the
		// method there is nothing to cache.
		onDestroySlot = GetVirtualIndex(RUNTIME_CLASS(DObject), "OnDestroy");
	}
	PClass* cls = object->GetClass();
	if (cls == nullptr || onDestroySlot >= cls->Virtuals.Size() || cls->Virtuals[onDestroySlot] == nullptr)
	{
		return;
	}
	VMValue self(object);
	VMCall(cls->Virtuals[onDestroySlot], &self, 1, nullptr, 0);
}

void DObject::Destroy()
{
	RemoveFromNetwork();
	if (PClass::bVMOperational)
	{
		CallScriptOnDestroy(this);
	}
	OnDestroy();
	Flags = (Flags & ~uint32_t(FlagFixed)) | FlagDestroyed;
	GC::WriteBarrier(this);
}

void DObject::Release()
{
	for (DObject** link = &GC::Root; *link != nullptr; link = &(*link)->NextObject)
	{
		if (*link == this)
		{
			*link = NextObject;
			if (GC::SweepPos == &NextObject)
			{
				GC::SweepPos = link;
			}
			break;
		}
	}
	if (IsGray())
	{
		for (DObject** link = &GC::Gray; *link != nullptr; link = &(*link)->GCLink)
		{
			if (*link == this)
			{
				*link = GCLink;
				break;
			}
		}
	}
	else if (GCLink != nullptr || GC::ToDestroy == this)
	{
		// Waiting to be destroyed by the collector: its owner may delete it
		// now, so the to-destroy list must not keep it.
		for (DObject** link = &GC::ToDestroy; *link != nullptr; link = &(*link)->GCLink)
		{
			if (*link == this)
			{
				*link = GCLink;
				break;
			}
		}
	}
	NextObject = nullptr;
	GCLink = nullptr;
	Flags |= FlagReleased;
}

size_t DObject::PropagateMark()
{
	// Once the registry has shut down the descriptors are gone (or going).
	if (PClass::bShutdown || PClass::AllClasses.Size() == 0)
	{
		return 0;
	}
	const PClass* cls = GetClass();
	if (cls == nullptr)
	{
		return sizeof(DObject);
	}
	cls->MarkFields(this);
	return cls->InstanceSize;
}

bool DObject::IsKindOf(const PClass* cls) const
{
	const PClass* mine = GetClass();
	return mine != nullptr && mine->IsDescendantOf(cls);
}

void DObject::EnableNetworking(bool enable)
{
	if (enable)
	{
		NetworkEntityManager::AddNetworkEntity(this);
	}
	else
	{
		RemoveFromNetwork();
	}
}

void DObject::RemoveFromNetwork()
{
	NetworkEntityManager::RemoveNetworkEntity(this);
}

void DObject::ClearNetworkID()
{
	Flags &= ~uint32_t(FlagNetworked);
	NetworkId = 0;
}

void DObject::SetNetworkID(uint32_t id)
{
	if (!(Flags & FlagNetworked))
	{
		Flags |= FlagNetworked;
		NetworkId = id;
	}
}

namespace
{

// One class in the tree that dumpclasses prints.
struct ClassTreeNode
{
	const PClass* cls;
	ClassTreeNode* firstChild = nullptr;
	ClassTreeNode* nextSibling = nullptr;
};

class ClassTree
{
public:
	explicit ClassTree(const PClass* root)
	{
		nodes.Push(new ClassTreeNode{ root });
		index.Insert(root, nodes[0]);
	}
	~ClassTree()
	{
		for (ClassTreeNode* node : nodes)
		{
			delete node;
		}
	}
	ClassTree(const ClassTree&) = delete;
	ClassTree& operator=(const ClassTree&) = delete;

	// Adds the class under its parent, adding missing ancestors first; a new
	// child goes first among its siblings.
	ClassTreeNode* Insert(const PClass* cls)
	{
		if (ClassTreeNode** found = index.CheckKey(cls))
		{
			return *found;
		}
		ClassTreeNode* parent = Insert(cls->ParentClass);
		auto* node = new ClassTreeNode{ cls };
		nodes.Push(node);
		index.Insert(cls, node);
		node->nextSibling = parent->firstChild;
		parent->firstChild = node;
		return node;
	}

	void Print() const { Print(nodes[0], 2); }

private:
	static void Print(const ClassTreeNode* node, int indent)
	{
		for (; node != nullptr; node = node->nextSibling)
		{
			Printf("%*c%s\n", indent, ' ', node->cls->TypeName());
			Print(node->firstChild, indent + 2);
		}
	}

	TArray<ClassTreeNode*> nodes;
	TMap<const PClass*, ClassTreeNode*> index;
};

}

CCMD(dumpclasses)
{
	const PClass* root = RUNTIME_CLASS(DObject);
	if (argv.argc() > 1)
	{
		// Looked up without creating the name: a typo must not grow the name table.
		root = PClass::FindClass(FName(argv[1], true));
		if (root == nullptr)
		{
			Printf("Class '%s' not found\n", argv[1]);
			return;
		}
	}
	if (root == nullptr)
	{
		return;
	}

	ClassTree tree(root);
	int shown = 0;
	int omitted = 0;
	for (const PClass* cls : PClass::AllClasses)
	{
		// Classes outside the root's tree (only records without a parent can
		// be, when the root is Object) are omitted rather than climbed past.
		if (!cls->IsDescendantOf(root))
		{
			omitted++;
			continue;
		}
		tree.Insert(cls);
		shown++;
	}
	tree.Print();
	Printf("%d classes shown, %d omitted\n", shown, omitted);
}

void DObject::SerializeUserVars(FSerializer& arc)
{
	if (arc.isWriting())
		GetClass()->WriteAllFields(arc, this);
	else
		GetClass()->ReadAllFields(arc, this);
}

// Only the three life-cycle bits travel with a savegame; anything else in
// those keys would let a crafted save mark the object destroyed or released.
void DObject::Serialize(FSerializer& arc)
{
	static constexpr struct { const char* key; uint32_t bit; } savedFlags[] = {
		{ "justspawned", FlagJustSpawned },
		{ "spawned", FlagSpawned },
		{ "networked", FlagNetworked },
	};
	for (const auto& saved : savedFlags)
	{
		int value = int(Flags & saved.bit);
		int none = 0;
		::Serialize(arc, saved.key, value, &none);
		if (arc.isReading())
		{
			if (value == int(saved.bit))
				Flags |= saved.bit;
			else if (value != 0)
				arc.Warn("Invalid flag value for '%s'\n", saved.key);
		}
	}
	Flags |= FlagSerialized;
	if (arc.isReading() && (Flags & FlagNetworked))
	{
		// A loaded object takes a fresh id; the saved one may be in use.
		ClearNetworkID();
		EnableNetworking(true);
	}
}

void DObject::CheckIfSerialized() const
{
	if (!(Flags & FlagSerialized))
	{
		I_Error("BUG: %s::Serialize\n(or one of its superclasses) needs to call\nSuper::Serialize\n", StaticType()->TypeName());
	}
}
