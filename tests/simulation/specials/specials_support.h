#pragma once
// Shared by the specials tests.

#include <cstdint>
#include <new>

#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "../../scripting/frontend/actor_world.h"
#include "support/level_kit.h"

// The native's VM entry as the VM would call it: in the class-data arena,
// which the registry's shut-down ends.
inline VMNativeFunction* NativeEntry(const char* className, const char* name)
{
	const NativeFunctionRecord* record = actortest::FindNativeRecord(className, name);
	if (record == nullptr) return nullptr;
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	return ::new (memory) VMNativeFunction(record->Entry, FName(name));
}

// One subsector per sector and the splits between the rooms of a chain
// (MapBuilder::chain, the chain's rooms the level's first sectors), so that
// points find the room they lie in.
inline void ChainNodes(testsupport::LevelKit& kit, int count, double size)
{
	kit.SubsectorPerSector();
	FLevelLocals& level = *kit.level;
	level.nodes.Clear();
	if (count < 2) return;
	level.nodes.Resize(unsigned(count - 1));
	auto leaf = [&](int room) { return reinterpret_cast<void*>(uintptr_t(&level.subsectors[unsigned(room)]) | 1); };
	// The root, the split nearest the first room, is the last node.
	for (int j = 0; j < count - 1; j++)
	{
		const int split = count - 1 - j;
		node_t& node = level.nodes[unsigned(j)];
		node.x = int(split * size * 65536);
		node.y = 0;
		node.dx = 0;
		node.dy = 65536;
		node.children[1] = leaf(split - 1);
		node.children[0] = j == 0 ? leaf(split) : static_cast<void*>(&level.nodes[unsigned(j - 1)]);
	}
}
