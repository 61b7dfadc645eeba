#include "level/dynamic_light.h"

#include <memory>
#include <vector>

#include "level/level_locals.h"
#include "objects/garbage_collector.h"
#include "world/actor.h"

namespace
{

// Lights come and go every tic (a flickering muzzle flash, a rocket's glow);
// records live in blocks that are never returned, and released records are
// taken again first, so that this costs no heap traffic.
constexpr int LightBlockSize = 200;

struct FLightArena
{
	std::vector<std::unique_ptr<FDynamicLight[]>> blocks;
	int usedInLastBlock = LightBlockSize;
	std::vector<FDynamicLight*> freeList;

	FDynamicLight* Take()
	{
		if (!freeList.empty())
		{
			FDynamicLight* light = freeList.back();
			freeList.pop_back();
			return light;
		}
		if (usedInLastBlock == LightBlockSize)
		{
			blocks.push_back(std::make_unique<FDynamicLight[]>(LightBlockSize));
			usedInLastBlock = 0;
		}
		return &blocks.back()[usedInLastBlock++];
	}
};

FLightArena& Arena()
{
	static FLightArena arena;
	return arena;
}

} // namespace

int FreeLightCount()
{
	return int(Arena().freeList.size());
}

int ArenaLightCount()
{
	const FLightArena& arena = Arena();
	return arena.blocks.empty() ? 0 : int(arena.blocks.size() - 1) * LightBlockSize + arena.usedInLastBlock;
}

FDynamicLight* FDynamicLight::Create(FLevelLocals* level, AActor* target)
{
	FDynamicLight* light = Arena().Take();
	*light = FDynamicLight();
	light->cycler.increment = true;
	light->Level = level;
	light->targetActor = target;
	// The first location update must always link the light.
	light->Pos.X = -10000000;
	// The level's light list is reached only through its root marking.
	if (target != nullptr) GC::WriteBarrier(target);
	if (level != nullptr)
	{
		light->nextLight = level->lights;
		if (level->lights != nullptr)
		{
			level->lights->prevLight = light;
		}
		level->lights = light;
		level->flags3 |= LEVEL3_LIGHTCREATED;
	}
	return light;
}

void FDynamicLight::ReleaseLight()
{
	if (prevLight != nullptr)
	{
		prevLight->nextLight = nextLight;
	}
	else if (Level != nullptr && Level->lights == this)
	{
		Level->lights = nextLight;
	}
	if (nextLight != nullptr)
	{
		nextLight->prevLight = prevLight;
	}
	nextLight = prevLight = nullptr;
	targetActor = nullptr;
	Level = nullptr;
	Arena().freeList.push_back(this);
}

namespace
{

// Nodes let go of, chained through nextTarget. A moving light gains and loses
// sides and sections at the edge of its radius from tic to tic; reusing
// their nodes keeps the relinking free of allocations. The chain only grows
// to the most nodes ever linked at once.
FLightNode* spareNodes = nullptr;

void UnlinkList(FLightNode*& head)
{
	while (head != nullptr) RemoveLightNode(head);
}

} // namespace

void RemoveLightNode(FLightNode* node)
{
	*node->prevTarget = node->nextTarget;
	if (node->nextTarget != nullptr) node->nextTarget->prevTarget = node->prevTarget;
	*node->prevLight = node->nextLight;
	if (node->nextLight != nullptr) node->nextLight->prevLight = node->prevLight;
	*node = FLightNode();
	node->nextTarget = spareNodes;
	spareNodes = node;
}

void FDynamicLight::UnlinkLight()
{
	UnlinkList(touchingSides);
	UnlinkList(touchingSections);
	castsShadows = false;
}

FLightNode* AddLightNode(FLightNode** elementHead, void* element, FDynamicLight* light, FLightNode*& lightHead)
{
	// A light re-marks the nodes it keeps instead of making them again.
	for (FLightNode* node = lightHead; node != nullptr; node = node->nextTarget)
	{
		if (node->targ == element)
		{
			node->lightsource = light;
			return lightHead;
		}
	}
	FLightNode* node = spareNodes;
	if (node != nullptr)
	{
		spareNodes = node->nextTarget;
		*node = FLightNode();
	}
	else
	{
		node = new FLightNode;
	}
	node->targ = element;
	node->lightsource = light;
	node->prevTarget = &lightHead;
	node->nextTarget = lightHead;
	if (lightHead != nullptr) lightHead->prevTarget = &node->nextTarget;
	lightHead = node;
	node->prevLight = elementHead;
	node->nextLight = *elementHead;
	if (*elementHead != nullptr) (*elementHead)->prevLight = &node->nextLight;
	*elementHead = node;
	return lightHead;
}
