#include "render/software/clip_3d_floors.h"

#include <algorithm>
#include <cstring>

#include "level/mapload/map_records.h"
#include "render/software/opaque_pass.h"
#include "render/software/render_memory.h"
#include "render/software/render_thread.h"
#include "world/viewpoint.h"

namespace swrenderer
{

Clip3DFloors::~Clip3DFloors()
{
	Cleanup();
}

void Clip3DFloors::SetFakeFloor(F3DFloor* newFakeFloor)
{
	auto found = floorStates.find(newFakeFloor);
	if (found == floorStates.end())
	{
		auto* state = thread->frameMemory->NewObject<Floor3DState>();
		state->floor = newFakeFloor;
		found = floorStates.emplace(newFakeFloor, state).first;
	}
	current3DFloor = found->second;
}

void Clip3DFloors::AddHeight(secplane_t* add, sector_t* sec)
{
	const TVector3<double>& pos = thread->viewport->viewpoint.Pos;
	const double height = add->ZatPoint(pos.X, pos.Y);
	if (height >= sec->ceilingplane.ZatPoint(sec->centerspot.X, sec->centerspot.Y))
		return;
	if (height <= sec->floorplane.ZatPoint(sec->centerspot.X, sec->centerspot.Y))
		return;

	heightsUsed = true;
	HeightEntry* curr = heightFirst;
	while (curr != nullptr && curr->height < height)
		curr = curr->next;
	if (curr != nullptr && curr->height == height)
		return;

	auto* entry = new HeightEntry;
	entry->height = height;
	if (curr == nullptr)
	{
		entry->prev = heightLast;
		if (heightLast != nullptr)
			heightLast->next = entry;
		else
			heightFirst = entry;
		heightLast = entry;
	}
	else
	{
		entry->next = curr;
		entry->prev = curr->prev;
		if (curr->prev != nullptr)
			curr->prev->next = entry;
		else
			heightFirst = entry;
		curr->prev = entry;
	}
	highestIndex++;
}

void Clip3DFloors::NewClip()
{
	auto* snapshot = new ClipSnapshot;
	const int width = std::min(ViewWidth, 12000);
	if (width > 0)
	{
		std::memcpy(snapshot->floorclip, thread->opaquePass->openBottom, sizeof(short) * width);
		std::memcpy(snapshot->ceilingclip, thread->opaquePass->openTop, sizeof(short) * width);
	}
	snapshot->ffloor = current3DFloor;
	current3DFloor->floorClip = snapshot->floorclip;
	current3DFloor->ceilingClip = snapshot->ceilingclip;
	if (snapshotLast != nullptr)
		snapshotLast->next = snapshot;
	else
		snapshotFirst = snapshot;
	snapshotLast = snapshot;
}

void Clip3DFloors::DeleteHeights()
{
	while (heightFirst != nullptr)
	{
		HeightEntry* next = heightFirst->next;
		delete heightFirst;
		heightFirst = next;
	}
	heightLast = nullptr;
	highestIndex = -1;
}

void Clip3DFloors::ResetClip()
{
	while (snapshotFirst != nullptr)
	{
		ClipSnapshot* next = snapshotFirst->next;
		if (snapshotFirst->ffloor != nullptr)
		{
			snapshotFirst->ffloor->floorClip = nullptr;
			snapshotFirst->ffloor->ceilingClip = nullptr;
		}
		delete snapshotFirst;
		snapshotFirst = next;
	}
	snapshotLast = nullptr;
}

void Clip3DFloors::EnterSkybox()
{
	savedHeights.Push({ heightFirst, heightLast, highestIndex });
	heightFirst = heightLast = nullptr;
	highestIndex = -1;
	skyboxDepth++;
}

void Clip3DFloors::LeaveSkybox()
{
	SavedHeights saved { nullptr, nullptr, -1 };
	if (savedHeights.Size() > 0)
	{
		saved = savedHeights.Last();
		savedHeights.Pop();
	}
	heightFirst = saved.first;
	heightLast = saved.last;
	highestIndex = saved.highest;
	skyboxDepth--;
}

void Clip3DFloors::Cleanup()
{
	floorStates.clear();
	current3DFloor = nullptr;
	heightsUsed = false;
	while (skyboxDepth != 0)
	{
		DeleteHeights();
		LeaveSkybox();
	}
	ResetClip();
	DeleteHeights();
}

}
