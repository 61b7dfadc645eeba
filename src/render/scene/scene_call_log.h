#pragma once
// A record of what the traversal handed to the processors, kept only when a
// test installs a log: the running program leaves SceneCallLog null and the
// processors skip the record at the cost of one pointer test.

#include <functional>
#include <mutex>
#include <vector>

struct sector_t;

enum class ESceneCall
{
	Wall,
	Flat,
	Sprite,
	Particle,
	PortalGroup,
	// index: an ERenderHackStep.
	RenderHack,
	// A subsector handed to the render hacks; index: the subsector.
	HackedSubsector,
	// index: 0 preparing the weapon layers, 1 drawing the 2D layers, 2 the
	// HUD models.
	PlayerSprites,
	// index: an EPortalStep.
	PortalScene,
	// index: the EDrawListKind drawn.
	DrawList,
	// index: 0 ordinary walls' decals, 1 mirrors'.
	Decals,
	// A side whose untextured upper or lower tier asks the render hacks for
	// a fill after the traversal; index: the side's first seg (-1 for none),
	// front sector: the subsector's.
	UpperMissingTexture,
	LowerMissingTexture,
};

enum EPortalStep
{
	PortalStep_BeginScene,
	PortalStep_StartFrame,
	PortalStep_EndFrame,
	PortalStep_FirstSkyPortal,
};

// The render-hack steps, in their order after a traversal.
enum ERenderHackStep
{
	RenderHack_MissingTextures,
	RenderHack_HackedSubsectors,
	RenderHack_UnhandledMissingTextures,
	RenderHack_Dispatch,
};

struct FSceneCall
{
	ESceneCall kind;
	// Walls: the seg's index; the other processors: the subsector's (-1 for
	// none); the steps: what the comment at their kind says.
	int index;
	// Sector numbers; -1 when there is no sector.
	int frontSector;
	int backSector;
};

// The traversal worker and the main thread may append at the same time.
class FSceneCallLog
{
public:
	void Add(const FSceneCall& call)
	{
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
		if (observer)
		{
			observer(call);
		}
	}
	// Called under the log's lock with every call added: a test reads the
	// render state as it stands at that moment.
	std::function<void(const FSceneCall&)> observer;
	// A copy taken under the lock.
	std::vector<FSceneCall> Calls() const
	{
		std::lock_guard<std::mutex> guard(lock);
		return calls;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> guard(lock);
		calls.clear();
	}

private:
	mutable std::mutex lock;
	std::vector<FSceneCall> calls;
};

extern FSceneCallLog* SceneCallLog;

// Appends when a log is installed; sectors may be null.
void LogSceneCall(ESceneCall kind, int index, const sector_t* front, const sector_t* back);
