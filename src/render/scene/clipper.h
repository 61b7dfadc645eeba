#pragma once
// The set of directions, seen from the eye of one view, in which nothing
// further can be visible: a sorted list of blocked ranges of pseudo-angles.
// A pseudo-angle grows with the true angle over a full turn (0 at 0
// degrees, 2^30 at 90, 2^31 at 180, 3 x 2^30 at 270) but takes one division
// and no trigonometry. The same class clips pitches (over pseudo-pitches)
// and the angles of out-of-bounds views, measured from the orbit centre.

#include <cstdint>

#include "utility/memory_arena.h"

struct FRenderViewpoint;
struct vertex_t;

// One blocked range.
struct ClipNode
{
	ClipNode* prev;
	ClipNode* next;
	uint32_t start;
	uint32_t end;
};

// Raised by every clipper's construction and Clear: a vertex whose stamp
// differs has no valid cached clip angle.
extern int32_t clipAngleGeneration;

class Clipper
{
public:
	Clipper();
	Clipper(const Clipper&) = delete;
	Clipper& operator=(const Clipper&) = delete;

	// Opens every direction, recycles the nodes and drops the silhouette.
	void Clear();
	// The ranges blocked now become ranges RemoveClipRange never opens.
	void SetSilhouette();

	// Some part of start..end is open.
	bool IsRangeVisible(uint32_t start, uint32_t end) const;
	void AddClipRange(uint32_t start, uint32_t end);
	// Opens start..end except what the silhouette blocks.
	void RemoveClipRange(uint32_t start, uint32_t end);
	void DoRemoveClipRange(uint32_t start, uint32_t end);
	void RemoveRange(ClipNode* node);

	// The same for ranges that may cross 0 (start > end wraps round).
	void SafeAddClipRange(uint32_t start, uint32_t end)
	{
		if (start > end)
		{
			AddClipRange(start, 0xFFFFFFFFu);
			AddClipRange(0, end);
		}
		else
		{
			AddClipRange(start, end);
		}
	}
	bool SafeCheckRange(uint32_t start, uint32_t end) const
	{
		if (start > end)
		{
			return IsRangeVisible(start, 0xFFFFFFFFu) || IsRangeVisible(0, end);
		}
		return IsRangeVisible(start, end);
	}

	static uint32_t AngleToPseudo(uint32_t angle);
	// Degrees; level is 2^30, looking up gives larger values.
	static uint32_t PitchToPseudo(double pitch);
	uint32_t PointToPseudoAngle(double x, double y) const;
	uint32_t PointToPseudoOrthoAngle(double x, double y) const;
	uint32_t PointToPseudoPitch(double x, double y, double z) const;
	uint32_t PointToPseudoOrthoPitch(double x, double y, double z) const;
	// The vertex's pseudo-angle, computed once between two clearings.
	uint32_t GetClipAngle(vertex_t* vertex) const;

	// box: top, bottom, left, right. True when it may be visible.
	bool CheckBox(const float* box) const;
	bool CheckBoxOrthoPitch(const float* box) const;

	void SetViewpoint(FRenderViewpoint& view) { viewpoint = &view; }
	FRenderViewpoint* GetViewpoint() const { return viewpoint; }
	void SetOutOfBounds(bool on) { outOfBounds = on; }
	bool IsOutOfBounds() const { return outOfBounds; }
	void SetBlocked(bool on) { blocked = on; }
	bool IsBlocked() const { return blocked; }

	ClipNode* GetRangeList() const { return rangeList; }
	ClipNode* GetSilhouetteList() const { return silhouetteList; }

private:
	ClipNode* NewNode(uint32_t start, uint32_t end);
	void FreeList(ClipNode*& list);

	FMemArena nodeArena;
	ClipNode* freeNodes = nullptr;
	ClipNode* rangeList = nullptr;
	ClipNode* silhouetteList = nullptr;
	FRenderViewpoint* viewpoint = nullptr;
	bool blocked = false;
	bool outOfBounds = false;
};

// The three clippers every draw info shares: one view traverses at a time.
Clipper& SceneClipper();
Clipper& ScenePitchClipper();
Clipper& SceneOutOfBoundsClipper();
