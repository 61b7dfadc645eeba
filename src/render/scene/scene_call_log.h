#pragma once
// A record of what the traversal handed to the processors, kept only when a
// test installs a log: the running program leaves SceneCallLog null and the
// processors skip the record at the cost of one pointer test.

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
	RenderHack,
	PlayerSprites,
};

struct FSceneCall
{
	ESceneCall kind;
	// The seg's index for walls, otherwise the subsector's (-1 when none).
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
	}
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
