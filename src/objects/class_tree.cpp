// Where each class stands in the tree of classes: the descendant test, the
// search of an ancestor by name, and the skips to the ancestors whose special
// lists hold entries. Start-up asks these of every class, several times, and
// an add-on may define a chain of thousands of classes each inheriting the
// last: a walk along ParentClass per question made such a start quadratic.

#include <vector>

#include "objects/class_registry.h"
#include "utility/checks.h"

thread_local uint64_t PClass::TreeSteps;
// Zero is what a new descriptor holds, so every class starts unlinked.
uint32_t PClass::CurrentTreeGeneration = 1;

void PClass::SetParentClass(PClass* parent)
{
	if (parent == ParentClass)
	{
		return;
	}
	// The classes below keep depths and jumps worked out from this one's.
	if (TreeHasChildren)
	{
		++CurrentTreeGeneration;
	}
	ParentClass = parent;
}

void PClass::MarkLinked() const
{
	if (TreeGeneration != CurrentTreeGeneration)
	{
		// Whatever was linked below this class belongs to an old generation.
		TreeHasChildren = false;
	}
	TreeGeneration = CurrentTreeGeneration;
	TreeParent = ParentClass;
}

void PClass::LinkBelowParent() const
{
	MarkLinked();
	const PClass* parent = ParentClass;
	if (parent == nullptr)
	{
		TreeDepth = 0;
		TreeJump = this;
		SpecialsAncestor = nullptr;
		MetaAncestor = nullptr;
		return;
	}
	parent->TreeHasChildren = true;
	TreeDepth = parent->TreeDepth + 1;
	// When the parent's jump spans as many levels as the jump beyond it,
	// this one spans both; otherwise it is the parent. Every class then
	// reaches any ancestor in a logarithmic number of steps.
	const PClass* jump = parent->TreeJump;
	const PClass* further = jump->TreeJump;
	TreeJump = parent->TreeDepth - jump->TreeDepth == jump->TreeDepth - further->TreeDepth ? further : parent;
	SpecialsAncestor = parent->SpecialInitList.Size() > 0 ? parent : parent->SpecialsAncestor;
	MetaAncestor = parent->MetaInitList.Size() > 0 ? parent : parent->MetaAncestor;
}

void PClass::Link() const
{
	if (IsLinked())
	{
		return;
	}
	if (ParentClass == nullptr || ParentClass->IsLinked())
	{
		LinkBelowParent();
		return;
	}
	// Up to the nearest linked ancestor, then down again, ancestors first.
	// Each class is marked as it is listed, so a loop of parents (which no
	// class made by the registry has) ends the walk instead of growing it.
	std::vector<const PClass*> unlinked;
	for (const PClass* cls = this; cls != nullptr && !cls->IsLinked(); cls = cls->ParentClass)
	{
		unlinked.push_back(cls);
		cls->MarkLinked();
		++TreeSteps;
	}
	for (auto it = unlinked.rbegin(); it != unlinked.rend(); ++it)
	{
		(*it)->LinkBelowParent();
	}
}

void PClass::LinkAllClasses()
{
	for (const PClass* cls : AllClasses)
	{
		cls->Link();
	}
}

bool PClass::ReachesAncestor(const PClass* ancestor) const
{
	Link();
	ancestor->Link();
	const uint32_t depth = ancestor->TreeDepth;
	const PClass* cls = this;
	while (cls->TreeDepth > depth)
	{
		// A parent set without SetParentClass under classes already linked
		// would leave their jumps pointing into the old tree.
		VELMOR_CHECK(cls->TreeParent == cls->ParentClass);
		cls = cls->TreeJump->TreeDepth >= depth ? cls->TreeJump : cls->TreeParent;
		++TreeSteps;
	}
	return cls == ancestor;
}

const PClass* PClass::AncestorWithEntries(TArray<SpecialEntry> PClass::*inits) const
{
	Link();
	++TreeSteps;
	return inits == &PClass::MetaInitList ? MetaAncestor : SpecialsAncestor;
}

void PClass::NoteNewEntries(bool hadSpecials, bool hadMeta) const
{
	const bool gained = (!hadSpecials && SpecialInitList.Size() > 0) || (!hadMeta && MetaInitList.Size() > 0);
	if (gained && TreeHasChildren)
	{
		++CurrentTreeGeneration;
	}
}

const PClass* PClass::FindParentClass(FName name) const
{
	// Names are unique in the registry, so the only ancestor that can bear
	// the name is the class registered under it.
	const PClass* named = FindClass(name);
	return named != nullptr && IsDescendantOf(named) ? named : nullptr;
}
