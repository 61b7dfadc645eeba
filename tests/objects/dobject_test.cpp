#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "objects_support.h"
#include "records.h"

using objectstest::PrintCapture;
using objectstest::RegistryTest;

namespace
{

std::vector<DObject*> AllObjects()
{
	std::vector<DObject*> objects;
	for (DObject* object = GC::Root; object != nullptr; object = object->NextObject)
	{
		objects.push_back(object);
	}
	return objects;
}

// Restores the collector state a test changed by hand.
struct CollectorStateGuard
{
	CollectorState state = GC::State;
	DObject* gray = GC::Gray;
	DObject** sweepPos = GC::SweepPos;
	~CollectorStateGuard()
	{
		GC::State = state;
		GC::Gray = gray;
		GC::SweepPos = sweepPos;
	}
};

std::string RunCommand(const char* text)
{
	FConsoleCommand* command = FConsoleCommand::FindByName("dumpclasses");
	EXPECT_NE(command, nullptr);
	if (command == nullptr)
	{
		return {};
	}
	PrintCapture capture;
	FCommandLine line(text);
	command->Run(line, 0);
	return capture.Text();
}

}

using ObjectLifeCycle = RegistryTest;

TEST_F(ObjectLifeCycle, NewObjectsHeadTheListWithTheCurrentWhite)
{
	ASSERT_EQ(GC::CurrentWhite, 9);
	DObject* first = new DObject;
	DObject* second = new DObject(RUNTIME_CLASS(DLifeProbe));

	EXPECT_EQ(AllObjects(), (std::vector<DObject*>{ second, first }));
	EXPECT_EQ(first->Flags, uint32_t(FlagWhiteA)) << "the fixed bit of CurrentWhite is not a colour";
	EXPECT_EQ(first->ObjectClass, nullptr);
	EXPECT_EQ(first->GetClass(), RUNTIME_CLASS(DObject)) << "an unset class comes from the native type";
	EXPECT_EQ(second->ObjectClass, RUNTIME_CLASS(DLifeProbe));
	EXPECT_EQ(first->GCLink, nullptr);
	EXPECT_EQ(first->NetworkId, 0u);

	Free(second);
	Free(first);
}

TEST_F(ObjectLifeCycle, DestroyMarksAndKeepsTheObject)
{
	DLifeProbe* probe = Create<DLifeProbe>();
	probe->Flags |= FlagFixed;

	probe->Destroy();
	EXPECT_TRUE(probe->Flags & FlagDestroyed);
	EXPECT_FALSE(probe->Flags & FlagFixed) << "a destroyed fixed object becomes collectable";
	EXPECT_EQ(probe->destroyCalls, 1);
	EXPECT_EQ(GC::Root, probe) << "the memory stays until the collector frees it";

	probe->Flags |= FlagFixed;
	probe->Destroy();
	EXPECT_EQ(probe->destroyCalls, 2) << "a second Destroy runs every step again";
	EXPECT_FALSE(probe->Flags & FlagFixed);
	Free(probe);
}

TEST_F(ObjectLifeCycle, DestroyWhileMarkingGraysOnlyWhiteObjects)
{
	CollectorStateGuard guard;
	GC::State = CollectorState::Propagate;
	GC::Gray = nullptr;

	DObject* white = new DObject;
	DObject* black = new DObject;
	black->Flags = (black->Flags & ~uint32_t(FlagColorBits)) | FlagBlack;

	white->Destroy();
	EXPECT_TRUE(white->IsGray());
	EXPECT_EQ(GC::Gray, white);

	black->Destroy();
	EXPECT_TRUE(black->IsBlack());
	EXPECT_EQ(GC::Gray, white) << "a black object is not barriered";

	GC::State = CollectorState::Pause;
	Free(black);
	Free(white);
	EXPECT_EQ(GC::Gray, nullptr) << "releasing a gray object takes it off the gray list";
}

TEST_F(ObjectLifeCycle, ReleaseUnlinksAndFixesTheSweepPosition)
{
	CollectorStateGuard guard;
	DObject* a = new DObject;
	DObject* b = new DObject;
	DObject* c = new DObject; // list: c, b, a

	GC::SweepPos = &b->NextObject;
	b->Release();
	EXPECT_EQ(AllObjects(), (std::vector<DObject*>{ c, a }));
	EXPECT_EQ(GC::SweepPos, &c->NextObject) << "the sweep goes on from the link that now skips b";
	EXPECT_TRUE(b->Flags & FlagReleased);
	EXPECT_EQ(b->NextObject, nullptr);
	EXPECT_EQ(b->GCLink, nullptr);

	// Releasing again, or releasing an object never in the list, leaves it alone.
	b->Release();
	EXPECT_EQ(AllObjects(), (std::vector<DObject*>{ c, a }));

	delete b;
	Free(c);
	Free(a);
}

TEST_F(ObjectLifeCycle, ReleaseTakesAGrayObjectOffTheGrayList)
{
	CollectorStateGuard guard;
	DObject* a = new DObject;
	DObject* b = new DObject;
	for (DObject* object : { a, b })
	{
		object->White2Gray();
	}
	GC::Gray = b;
	b->GCLink = a;
	a->GCLink = nullptr;

	a->Release();
	EXPECT_EQ(GC::Gray, b);
	EXPECT_EQ(b->GCLink, nullptr);
	b->Release();
	EXPECT_EQ(GC::Gray, nullptr);
	delete a;
	delete b;
}

TEST_F(ObjectLifeCycle, DeletingOutsideTheCollector)
{
	struct Case
	{
		uint32_t extraFlags;
		bool withClass;
		const char* warning;
	};
	const Case cases[] = {
		{ 0, true, "Warning: 'LifeProbe' is freed outside the GC process.\n" },
		{ 0, false, "Warning: '==some object==' is freed outside the GC process.\n" },
		{ FlagDeleteOk, true, "" },
		{ FlagCollecting, true, "" },
	};
	for (const Case& c : cases)
	{
		DObject* keep = new DObject;
		DObject* object = new DObject(c.withClass ? RUNTIME_CLASS(DLifeProbe) : nullptr);
		object->Flags |= c.extraFlags;
		const bool collecting = (c.extraFlags & FlagCollecting) != 0;
		if (collecting)
		{
			// The sweep unlinks before it deletes.
			GC::Root = keep;
		}
		{
			PrintCapture capture;
			delete object;
			EXPECT_EQ(capture.Text(), c.warning);
		}
		EXPECT_EQ(AllObjects(), std::vector<DObject*>{ keep }) << c.warning;
		Free(keep);
	}
}

TEST_F(ObjectLifeCycle, DestructorDoesNothingDuringShutdown)
{
	DObject* object = new DObject(RUNTIME_CLASS(DObject));
	DObject* successor = object->NextObject;
	PClass::bShutdown = true;
	{
		PrintCapture capture;
		delete object;
		EXPECT_EQ(capture.Text(), "");
	}
	PClass::bShutdown = false;
	EXPECT_EQ(static_cast<void*>(GC::Root), static_cast<void*>(object)) << "the list is not touched";
	GC::Root = successor;
}

TEST_F(ObjectLifeCycle, ClassSpecificAllocationIsCounted)
{
	const size_t before = GC::AllocBytes;
	DObject* object = new DObject;
	EXPECT_GE(GC::AllocBytes, before + sizeof(DObject));
	Free(object);
	EXPECT_EQ(GC::AllocBytes, before);
}

using DumpClasses = RegistryTest;

TEST_F(DumpClasses, UnknownClassIsReportedWithoutCreatingItsName)
{
	struct Case
	{
		const char* command;
		const char* output;
	};
	const Case cases[] = {
		{ "dumpclasses NoSuchClass", "Class 'NoSuchClass' not found\n" },
		// The C++ name is not a class name.
		{ "dumpclasses DObject", "Class 'DObject' not found\n" },
	};
	for (const Case& c : cases)
	{
		const int namesBefore = FName::NameData.NumNames;
		EXPECT_EQ(RunCommand(c.command), c.output);
		EXPECT_EQ(FName::NameData.NumNames, namesBefore) << c.command;
	}
}

TEST_F(DumpClasses, SubtreePrintsNewestChildFirst)
{
	PClass* child = PClass::FindClass("SectionChild");
	ASSERT_NE(child, nullptr);
	child->CreateDerivedClass("GrandOne", 64);
	child->CreateDerivedClass("GrandTwo", 64);

	const std::string expected = "  SectionParent\n"
								 "    SectionChild\n"
								 "      GrandTwo\n"
								 "      GrandOne\n"
		+ std::to_string(4) + " classes shown, " + std::to_string(PClass::AllClasses.Size() - 4) + " omitted\n";
	EXPECT_EQ(RunCommand("dumpclasses SectionParent"), expected);
}

TEST_F(DumpClasses, WholeTreeShowsEveryClassOnce)
{
	const std::string output = RunCommand("dumpclasses");
	ASSERT_EQ(output.rfind("  Object\n", 0), 0u) << output;
	for (PClass* cls : PClass::AllClasses)
	{
		const std::string line = std::string(" ") + cls->TypeName() + "\n";
		const size_t first = output.find(line);
		EXPECT_NE(first, std::string::npos) << cls->TypeName();
		EXPECT_EQ(output.find(line, first + 1), std::string::npos) << cls->TypeName() << " printed twice";
	}
	// The section child sorts before its parent, which had to be added first.
	EXPECT_NE(output.find("    SectionParent\n      SectionChild\n"), std::string::npos) << output;
	EXPECT_NE(output.find(std::to_string(PClass::AllClasses.Size()) + " classes shown, 0 omitted\n"), std::string::npos);
}
