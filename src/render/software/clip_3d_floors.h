#pragma once
// One render thread's bookkeeping of 3D floors: the sorted heights met in
// the view, per-3D-floor snapshots of the open-row arrays, and a stack that
// keeps the heights while a sky box is drawn.

#include <unordered_map>

#include "utility/tarray.h"

struct F3DFloor;
struct secplane_t;
struct sector_t;

namespace swrenderer
{

class RenderThread;

struct Floor3DState
{
	F3DFloor* floor = nullptr;
	short* floorClip = nullptr;
	short* ceilingClip = nullptr;
	int lastValidCount = -1;
};

struct HeightEntry
{
	double height = 0;
	HeightEntry* prev = nullptr;
	HeightEntry* next = nullptr;
};

struct ClipSnapshot
{
	short floorclip[12000];
	short ceilingclip[12000];
	Floor3DState* ffloor = nullptr;
	ClipSnapshot* next = nullptr;
};

class Clip3DFloors
{
public:
	explicit Clip3DFloors(RenderThread* thread) : thread(thread) {}
	~Clip3DFloors();
	Clip3DFloors(const Clip3DFloors&) = delete;
	Clip3DFloors& operator=(const Clip3DFloors&) = delete;

	void SetFakeFloor(F3DFloor* fakeFloor);
	void AddHeight(secplane_t* add, sector_t* sec);
	void NewClip();
	void DeleteHeights();
	void ResetClip();
	void EnterSkybox();
	void LeaveSkybox();
	void Cleanup();

	RenderThread* thread;
	Floor3DState* current3DFloor = nullptr;
	bool heightsUsed = false;
	HeightEntry* heightFirst = nullptr;
	HeightEntry* heightLast = nullptr;
	int highestIndex = -1;
	int skyboxDepth = 0;

	struct SavedHeights
	{
		HeightEntry* first;
		HeightEntry* last;
		int highest;
	};
	TArray<SavedHeights> savedHeights;
	ClipSnapshot* snapshotFirst = nullptr;
	ClipSnapshot* snapshotLast = nullptr;
	std::unordered_map<F3DFloor*, Floor3DState*> floorStates;
};

}
