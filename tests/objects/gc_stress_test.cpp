// A random object graph changed only through the barriers while the collector
// runs in between. Under AddressSanitizer any object freed while reachable, or
// any pointer left to a freed object, is a use after free the moment the test
// follows it; the test itself checks that the collector never destroys an
// object it can still reach.

#include <random>
#include <unordered_set>
#include <vector>

#include "gc_support.h"

namespace objectstest
{

class DStressNode : public DObject
{
	DECLARE_CLASS(DStressNode, DObject)
public:
	static constexpr int LinkCount = 4;
	// Walks follow the tree links only. The cross link is read only by the
	// whole-graph checks, so a pointer the marking failed to drop stays there
	// until the next check follows it.
	static constexpr int TreeLinks = 3;
	static constexpr int CrossLink = 3;

	DStressNode() { live++; }
	~DStressNode() override { live--; }
	void OnDestroy() override
	{
		if (!destroyRequested)
		{
			// The collector ends only what it found unreachable.
			destroyedByCollector++;
		}
	}

	DObject* links[LinkCount] = {};
	bool destroyRequested = false;

	static inline int live = 0;
	static inline int destroyedByCollector = 0;
};

IMPLEMENT_CLASS(DStressNode, false, true)
IMPLEMENT_POINTERS_START(DStressNode)
	IMPLEMENT_POINTER(links[0])
	IMPLEMENT_POINTER(links[1])
	IMPLEMENT_POINTER(links[2])
	IMPLEMENT_POINTER(links[3])
IMPLEMENT_POINTERS_END

namespace
{

class GraphDriver
{
public:
	explicit GraphDriver(uint32_t seed) : random(seed) {}

	// Follows a slot the way engine code does, after checking that a
	// destroyed target was destroyed on purpose: one the collector destroyed
	// was reachable through this very slot, which must never happen.
	DStressNode* Follow(DObject*& slot)
	{
		if (slot != nullptr && (slot->Flags & FlagDestroyed) && !static_cast<DStressNode*>(slot)->destroyRequested)
		{
			ADD_FAILURE() << "the collector destroyed a reachable object";
		}
		return static_cast<DStressNode*>(GC::ReadBarrier(slot));
	}

	// A node reached from a root or a soft root by a short random walk.
	DStressNode* PickReachable()
	{
		for (int attempt = 0; attempt < 8; attempt++)
		{
			DStressNode* node = PickStart();
			if (node == nullptr)
			{
				continue;
			}
			const int steps = Below(12);
			for (int step = 0; step < steps; step++)
			{
				DStressNode* next = Follow(node->links[Below(DStressNode::TreeLinks)]);
				if (next == nullptr)
				{
					break;
				}
				node = next;
			}
			return node;
		}
		return nullptr;
	}

	void Build(int objects)
	{
		for (int i = 0; i < 64; i++)
		{
			TestRoots.Push(NewNode());
		}
		for (int i = 64; i < objects; i++)
		{
			DStressNode* parent = PickReachable();
			if (parent == nullptr)
			{
				StoreRoot(Below(int(TestRoots.Size())), NewNode());
				continue;
			}
			Insert(parent, Below(DStressNode::TreeLinks));
		}
	}

	void Operate()
	{
		switch (Below(20))
		{
		case 0:
		case 1:
		case 2:
		case 3:
		case 4:
		case 5: // a new node somewhere reachable
			if (DStressNode* parent = PickReachable())
			{
				Insert(parent, Below(DStressNode::TreeLinks));
			}
			break;
		case 6:
		case 7:
		case 8:
		case 9: // relink
		{
			DStressNode* from = PickReachable();
			DStressNode* to = PickReachable();
			if (from != nullptr)
			{
				Store(from, DStressNode::CrossLink, to);
			}
			break;
		}
		case 10: // drop a link: what only it held becomes garbage
			if (DStressNode* node = Below(3) == 0 ? PickReachable() : nullptr)
			{
				Store(node, Below(DStressNode::LinkCount), nullptr);
			}
			break;
		case 11: // replace a root
		{
			const int index = Below(int(TestRoots.Size()));
			DStressNode* replacement = Below(3) == 0 ? NewNode() : PickReachable();
			if (replacement != nullptr && replacement->links[0] == nullptr)
			{
				Store(replacement, 0, Follow(TestRoots[index]));
			}
			StoreRoot(index, replacement);
		}
			break;
		case 12: // destroy; links to it are dropped by marking
			if (DStressNode* node = Below(3) == 0 ? PickReachable() : nullptr)
			{
				DropSoftRoot(node);
				node->destroyRequested = true;
				node->Destroy();
			}
			break;
		case 13: // make a soft root
			if (DStressNode* node = PickReachable(); node != nullptr && !(node->Flags & FlagSoftRoot))
			{
				GC::AddSoftRoot(node);
				softRoots.push_back(node);
			}
			break;
		case 14: // end a soft root
			if (!softRoots.empty())
			{
				const size_t index = size_t(Below(int(softRoots.size())));
				DStressNode* node = softRoots[index];
				softRoots.erase(softRoots.begin() + long(index));
				GC::DelSoftRoot(node);
			}
			break;
		default: // read every link of a node
			if (DStressNode* node = PickReachable())
			{
				for (int slot = 0; slot < DStressNode::TreeLinks; slot++)
				{
					Follow(node->links[slot]);
				}
			}
			break;
		}
	}

	// Walks the whole reachable graph.
	int VisitAll()
	{
		std::vector<DStressNode*> pending;
		for (DObject*& root : TestRoots)
		{
			if (DStressNode* node = Follow(root))
			{
				pending.push_back(node);
			}
		}
		pending.insert(pending.end(), softRoots.begin(), softRoots.end());
		std::unordered_set<DStressNode*> seen;
		while (!pending.empty())
		{
			DStressNode* node = pending.back();
			pending.pop_back();
			if (!seen.insert(node).second)
			{
				continue;
			}
			for (DObject*& link : node->links)
			{
				if (DStressNode* next = Follow(link))
				{
					pending.push_back(next);
				}
			}
		}
		const int visited = int(seen.size());
		return visited;
	}

private:
	int Below(int limit) { return int(random() % uint32_t(limit)); }

	DStressNode* PickStart()
	{
		if (!softRoots.empty() && Below(4) == 0)
		{
			return softRoots[size_t(Below(int(softRoots.size())))];
		}
		return Follow(TestRoots[Below(int(TestRoots.Size()))]);
	}

	static DStressNode* NewNode() { return new DStressNode; }

	// A new node between the parent and the child in the slot, so that
	// growth does not cut subtrees off.
	void Insert(DStressNode* parent, int slot)
	{
		DStressNode* node = NewNode();
		Store(node, 0, Follow(parent->links[slot]));
		Store(parent, slot, node);
	}

	static void Store(DStressNode* pointing, int slot, DStressNode* pointed)
	{
		pointing->links[slot] = pointed;
		GC::WriteBarrier(pointing, pointed);
	}

	static void StoreRoot(int index, DStressNode* pointed)
	{
		TestRoots[index] = pointed;
		GC::WriteBarrier(pointed);
	}

	void DropSoftRoot(DStressNode* node)
	{
		for (size_t i = 0; i < softRoots.size(); i++)
		{
			if (softRoots[i] == node)
			{
				softRoots.erase(softRoots.begin() + long(i));
				GC::DelSoftRoot(node);
				return;
			}
		}
	}

	std::mt19937 random;
	std::vector<DStressNode*> softRoots;
};

}

using CollectorStress = CollectorTest;

TEST_F(CollectorStress, RandomGraphChangedThroughBarriers)
{
	DStressNode::live = 0;
	DStressNode::destroyedByCollector = 0;
	GC::AddMarkerFunc(MarkTestRoots);
	GraphDriver driver(20240611);
	driver.Build(10000);
	ASSERT_EQ(DStressNode::live, 10000);

	int cycles = 0;
	for (int round = 0; round < 40000; round++)
	{
		driver.Operate();
		if (round % 4 == 0)
		{
			const CollectorState before = GC::State;
			GC::Step();
			cycles += GC::State == CollectorState::Pause && before != CollectorState::Pause;
		}
	}
	EXPECT_GT(cycles, 2) << "the collector went through whole cycles while the graph changed";
	EXPECT_GT(DStressNode::destroyedByCollector, 0) << "unreachable nodes were found";

	GC::FullGC();
	const int reachable = driver.VisitAll();
	EXPECT_GT(reachable, 5000) << "the graph stayed large while it changed";
	EXPECT_GE(DStressNode::live, reachable);

	// Once the roots go, everything does.
	TestRoots.Clear();
	GC::markers.Clear();
	GC::DelSoftRootHead();
	GC::FullGC();
	EXPECT_EQ(DStressNode::live, 0);
}

}
