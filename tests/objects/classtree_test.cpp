// The place of each class in the tree: the descendant test and the search of
// an ancestor by name answer as a walk along ParentClass would, while the tree
// grows, while classes move with their children below them, across a restart
// of the registry, and at a cost that does not grow with the chain of
// ancestors between the two classes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/allocator.h"
#include "objects_support.h"
#include "records.h"

using objectstest::RegistryTest;

namespace
{

bool WalkReaches(const PClass* cls, const PClass* ancestor)
{
	for (; cls != nullptr; cls = cls->ParentClass)
	{
		if (cls == ancestor)
		{
			return true;
		}
	}
	return false;
}

const PClass* WalkFindsName(const PClass* cls, FName name)
{
	for (; cls != nullptr; cls = cls->ParentClass)
	{
		if (cls->ClassName == name)
		{
			return cls;
		}
	}
	return nullptr;
}

// Every ordered pair, asked both ways and by name, against the walk.
void ExpectAnswersOfAWalk(const std::vector<PClass*>& classes, const std::string& when)
{
	for (const PClass* cls : classes)
	{
		for (const PClass* other : classes)
		{
			EXPECT_EQ(cls->IsDescendantOf(other), WalkReaches(cls, other))
				<< cls->TypeName() << " of " << other->TypeName() << ", " << when;
			EXPECT_EQ(other->IsAncestorOf(cls), WalkReaches(cls, other))
				<< other->TypeName() << " over " << cls->TypeName() << ", " << when;
			EXPECT_EQ(cls->FindParentClass(other->ClassName), WalkFindsName(cls, other->ClassName))
				<< cls->TypeName() << " searching " << other->TypeName() << ", " << when;
		}
		EXPECT_FALSE(cls->IsDescendantOf(static_cast<const PClass*>(nullptr))) << cls->TypeName();
	}
}

PClass* Make(PClass* parent, const std::string& name)
{
	PClass* cls = parent->CreateDerivedClass(FName(name.c_str()), parent->InstanceSize);
	EXPECT_NE(cls, nullptr) << name;
	return cls;
}

} // namespace

using ClassTree = RegistryTest;

TEST_F(ClassTree, AnswersAsAWalkWhileTheTreeGrows)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* probe = RUNTIME_CLASS(DLifeProbe);
	std::vector<PClass*> classes = { object, probe, RUNTIME_CLASS(DAbstractProbe) };

	// A chain long enough for jumps of several lengths, with leaves off it at
	// every depth, added in rounds after the earlier classes were asked.
	PClass* tip = probe;
	for (int round = 0; round < 4; round++)
	{
		for (int i = 0; i < 9; i++)
		{
			tip = Make(tip, "Chain" + std::to_string(round) + "_" + std::to_string(i));
			classes.push_back(tip);
		}
		for (size_t i = 3; i < classes.size(); i += 4)
		{
			classes.push_back(Make(classes[i], "Leaf" + std::to_string(round) + "_" + std::to_string(i)));
		}
		ExpectAnswersOfAWalk(classes, "after round " + std::to_string(round));
	}
}

TEST_F(ClassTree, MovedClassesTakeTheirChildrenAlong)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* base = Make(object, "MoveBase");
	PClass* middle = Make(base, "MoveMiddle");
	PClass* lower = Make(middle, "MoveLower");
	PClass* deep = Make(lower, "MoveDeep");
	PClass* elsewhere = Make(object, "MoveElsewhere");

	// A placeholder with a placeholder and a real class below it, all asked
	// about before the placeholder moves.
	PClass* promised = base->FindClassTentative("Promised");
	PClass* promisedChild = promised->FindClassTentative("PromisedChild");
	PClass* below = Make(promisedChild, "BelowPromised");
	std::vector<PClass*> classes = { object, base, middle, lower, deep, elsewhere, promised, promisedChild, below };
	ExpectAnswersOfAWalk(classes, "before any move");

	struct Step
	{
		const char* what;
		void (*move)(PClass* promised, PClass* deep, PClass* elsewhere);
	};
	// Defining the placeholder under a descendant of its parent moves it
	// down the tree; the actor loader moves an undefined one to the root of
	// the actors; Derive moves any class it is given.
	const Step steps[] = {
		{ "defined deeper", [](PClass*, PClass* d, PClass*) { d->CreateDerivedClass("Promised", d->InstanceSize); } },
		{ "moved aside", [](PClass* p, PClass*, PClass* e) { p->SetParentClass(e); } },
		{ "derived again", [](PClass* p, PClass* d, PClass*) { d->Derive(p, "Promised"); } },
	};
	for (const Step& step : steps)
	{
		step.move(promised, deep, elsewhere);
		ExpectAnswersOfAWalk(classes, step.what);
	}
	EXPECT_TRUE(below->IsDescendantOf(deep));
	EXPECT_EQ(below->FindParentClass("MoveBase"), base);
}

TEST(ClassTreeRestart, ARestartedRegistryStartsItsTreeAfresh)
{
	objectstest::StartRegistry();
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* first = Make(Make(Make(object, "RestartA"), "RestartB"), "RestartC");
	EXPECT_TRUE(first->IsDescendantOf(PClass::FindClass("RestartA")));
	objectstest::StopRegistry();

	// The new run's descriptors may sit where the old ones did; the names
	// now chain the other way round.
	objectstest::StartRegistry();
	object = RUNTIME_CLASS(DObject);
	PClass* c = Make(object, "RestartC");
	PClass* b = Make(c, "RestartB");
	PClass* a = Make(b, "RestartA");
	ExpectAnswersOfAWalk({ object, RUNTIME_CLASS(DLifeProbe), a, b, c }, "after the restart");
	objectstest::StopRegistry();
}

// The cost is counted in steps along the tree, not timed: a walk along the
// parents took on average half the chain's length for each question.
TEST(ClassTreeCost, QuestionsAlongALongChainTakeLogarithmicSteps)
{
	objectstest::StartRegistry();
	constexpr int Length = 4096;
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* aside = Make(object, "ChainAside");
	std::vector<PClass*> chain;
	PClass* tip = RUNTIME_CLASS(DLifeProbe);
	for (int i = 0; i < Length; i++)
	{
		tip = Make(tip, "Link" + std::to_string(i));
		// Blocks as an actor class has, which the shut-down destroys.
		tip->DefaultsBlock = static_cast<uint8_t*>(M_Calloc(1, tip->InstanceSize));
		tip->MetaBlock = static_cast<uint8_t*>(M_Calloc(1, 1));
		chain.push_back(tip);
	}

	// Linking each class once is a step each; every question after that is
	// at most a few steps per doubling of the chain.
	const uint64_t before = PClass::TreeSteps;
	uint64_t questions = 0;
	for (int i = 0; i < Length; i++)
	{
		PClass* cls = chain[size_t(i)];
		EXPECT_TRUE(cls->IsDescendantOf(object));
		EXPECT_TRUE(cls->IsDescendantOf(chain[size_t(i / 2)]));
		EXPECT_FALSE(cls->IsDescendantOf(aside));
		EXPECT_EQ(cls->FindParentClass("Link0"), chain[0]);
		EXPECT_TRUE(cls->IsDescendantOf(FName("LifeProbe")));
		questions += 5;
		if (i > 0)
		{
			EXPECT_FALSE(chain[size_t(i / 3)]->IsDescendantOf(cls));
			questions++;
		}
	}
	// log2 of the length is 12.
	const uint64_t steps = PClass::TreeSteps - before;
	EXPECT_LE(steps, Length + questions * 3 * 12) << "steps for " << questions << " questions";

	// Instances and the shut-down skip the ancestors that hold no fields to
	// construct or destroy, rather than visit every one for each class.
	const uint64_t beforeInstances = PClass::TreeSteps;
	for (int i = 0; i < Length; i += 64)
	{
		DObject* instance = chain[size_t(i)]->CreateNew();
		instance->Release();
		delete instance;
	}
	EXPECT_LE(PClass::TreeSteps - beforeInstances, uint64_t(Length / 64) * 8);

	const uint64_t beforeShutdown = PClass::TreeSteps;
	objectstest::StopRegistry();
	EXPECT_LE(PClass::TreeSteps - beforeShutdown, uint64_t(Length) * 8);
}

// Linking every class once the tree is final gives each its place, also a
// leaf no one asked about and the classes below one that moved: the
// questions asked afterwards (from the scene's worker too) only read.
TEST_F(ClassTree, LinkingEveryClassPlacesThoseNeverAskedAbout)
{
	PClass* object = RUNTIME_CLASS(DObject);
	PClass* middle = Make(object, "LinkAllMiddle");
	PClass* leaf = Make(Make(middle, "LinkAllBelow"), "LinkAllLeaf");
	PClass* other = Make(object, "LinkAllOther");
	EXPECT_TRUE(leaf->IsDescendantOf(middle));
	// Moving a class with children starts a new generation: what was linked
	// is linked again only when next asked, or by the pass over every class.
	middle->SetParentClass(other);
	PClass* unasked = Make(leaf, "LinkAllUnasked");
	PClass::LinkAllClasses();
	const uint32_t generation = object->TreeGeneration;
	for (const PClass* cls : PClass::AllClasses)
	{
		EXPECT_EQ(cls->TreeParent, cls->ParentClass) << cls->TypeName();
		EXPECT_EQ(cls->TreeGeneration, generation) << cls->TypeName();
	}
	EXPECT_EQ(unasked->TreeDepth, 5u);
	const uint64_t before = PClass::TreeSteps;
	EXPECT_TRUE(unasked->IsDescendantOf(other));
	const uint64_t askedSteps = PClass::TreeSteps - before;
	EXPECT_LE(askedSteps, 5u) << "no class is linked while asking";
}
