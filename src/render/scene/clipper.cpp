#include "render/scene/clipper.h"

#include <cmath>
#include <cstdlib>

#include "level/mapload/map_records.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/viewpoint.h"

int32_t clipAngleGeneration = 0;

namespace
{

constexpr double TwoTo30 = 1073741824.0;
constexpr double TwoTo32 = 4294967296.0;

// nearest(r x 2^30) modulo 2^32, ties to even: directions between 270 and
// 360 degrees have a negative r and wrap to the top of the range.
uint32_t PseudoOfRatio(double r)
{
	return DM_RoundToLow32(r * TwoTo30);
}

uint32_t PseudoOfDirection(double dx, double dy)
{
	double r = dy / (std::fabs(dx) + std::fabs(dy));
	if (dx < 0)
	{
		r = 2 - r;
	}
	return PseudoOfRatio(r);
}

// The length of the x, y part of the camera's view-position offset: an
// orthographic view looks from that far away.
double OrthoDistance(const FRenderViewpoint* viewpoint)
{
	if (viewpoint == nullptr || viewpoint->camera == nullptr)
	{
		return 0;
	}
	const DViewPosition* position = viewpoint->camera->ViewPos.ForceGet();
	if (position == nullptr)
	{
		return 0;
	}
	return std::sqrt(position->Offset.X * position->Offset.X + position->Offset.Y * position->Offset.Y);
}

// The view yaw minus the direction to the point, as a binary angle.
uint32_t ScreenSideAngle(const FRenderViewpoint* viewpoint, double vx, double vy)
{
	return DegreesToBAM(viewpoint->Angles.Yaw.Degrees() - std::atan2(vy, vx) * (180.0 / M_PI));
}

} // namespace

Clipper::Clipper() : nodeArena(10240)
{
	clipAngleGeneration++;
}

ClipNode* Clipper::NewNode(uint32_t start, uint32_t end)
{
	ClipNode* node;
	if (freeNodes != nullptr)
	{
		node = freeNodes;
		freeNodes = node->next;
	}
	else
	{
		node = static_cast<ClipNode*>(nodeArena.Alloc(sizeof(ClipNode)));
	}
	node->prev = nullptr;
	node->next = nullptr;
	node->start = start;
	node->end = end;
	return node;
}

void Clipper::FreeList(ClipNode*& list)
{
	while (list != nullptr)
	{
		ClipNode* next = list->next;
		list->next = freeNodes;
		freeNodes = list;
		list = next;
	}
}

void Clipper::Clear()
{
	FreeList(rangeList);
	FreeList(silhouetteList);
	blocked = false;
	clipAngleGeneration++;
}

void Clipper::SetSilhouette()
{
	ClipNode* last = nullptr;
	for (ClipNode* range = rangeList; range != nullptr; range = range->next)
	{
		ClipNode* copy = NewNode(range->start, range->end);
		copy->prev = last;
		if (last != nullptr)
		{
			last->next = copy;
		}
		else
		{
			silhouetteList = copy;
		}
		last = copy;
	}
}

bool Clipper::IsRangeVisible(uint32_t start, uint32_t end) const
{
	if (end == 0 && rangeList != nullptr && rangeList->start == 0)
	{
		return false;
	}
	for (const ClipNode* range = rangeList; range != nullptr; range = range->next)
	{
		if (range->start >= end)
		{
			return true;
		}
		if (range->start <= start && range->end >= end)
		{
			return false;
		}
	}
	return true;
}

void Clipper::RemoveRange(ClipNode* node)
{
	if (node == rangeList)
	{
		rangeList = node->next;
		if (rangeList != nullptr)
		{
			rangeList->prev = nullptr;
		}
	}
	else
	{
		node->prev->next = node->next;
		if (node->next != nullptr)
		{
			node->next->prev = node->prev;
		}
	}
	node->next = freeNodes;
	freeNodes = node;
}

void Clipper::AddClipRange(uint32_t start, uint32_t end)
{
	if (rangeList == nullptr)
	{
		rangeList = NewNode(start, end);
		return;
	}

	for (ClipNode* node = rangeList; node != nullptr && node->start < end;)
	{
		ClipNode* next = node->next;
		if (node->start >= start && node->end <= end)
		{
			RemoveRange(node);
		}
		else if (node->start <= start && node->end >= end)
		{
			return;
		}
		node = next;
	}

	for (ClipNode* node = rangeList; node != nullptr; node = node->next)
	{
		if (node->start > end)
		{
			break;
		}
		if (node->end < start)
		{
			continue;
		}
		if (node->start > start)
		{
			node->start = start;
		}
		if (node->end < end)
		{
			node->end = end;
		}
		ClipNode* following = node->next;
		while (following != nullptr && node->end >= following->start)
		{
			if (following->end > node->end)
			{
				node->end = following->end;
			}
			ClipNode* after = following->next;
			RemoveRange(following);
			following = after;
		}
		return;
	}

	ClipNode* created = NewNode(start, end);
	ClipNode* node = rangeList;
	ClipNode* last = nullptr;
	while (node != nullptr && node->start < end)
	{
		last = node;
		node = node->next;
	}
	if (node == nullptr)
	{
		// At the tail (the list is not empty: a range was found above or
		// the first pass returned).
		if (last != nullptr)
		{
			last->next = created;
			created->prev = last;
		}
		else
		{
			rangeList = created;
		}
		return;
	}
	created->next = node;
	created->prev = node->prev;
	if (node->prev != nullptr)
	{
		node->prev->next = created;
	}
	else
	{
		rangeList = created;
	}
	node->prev = created;
}

void Clipper::DoRemoveClipRange(uint32_t start, uint32_t end)
{
	if (rangeList == nullptr)
	{
		return;
	}
	for (ClipNode* node = rangeList; node != nullptr && node->start < end;)
	{
		ClipNode* next = node->next;
		if (node->start >= start && node->end <= end)
		{
			RemoveRange(node);
		}
		node = next;
	}
	for (ClipNode* node = rangeList; node != nullptr; node = node->next)
	{
		if (node->start >= start && node->start <= end)
		{
			node->start = end;
			return;
		}
		if (node->end >= start && node->end <= end)
		{
			node->end = start;
		}
		else if (node->start < start && node->end > end)
		{
			ClipNode* split = NewNode(end, node->end);
			node->end = start;
			split->prev = node;
			split->next = node->next;
			if (node->next != nullptr)
			{
				node->next->prev = split;
			}
			node->next = split;
			return;
		}
	}
}

void Clipper::RemoveClipRange(uint32_t start, uint32_t end)
{
	if (silhouetteList == nullptr)
	{
		DoRemoveClipRange(start, end);
		return;
	}
	ClipNode* node = silhouetteList;
	while (node != nullptr && node->end <= start)
	{
		node = node->next;
	}
	if (node != nullptr && node->start <= start)
	{
		if (node->end >= end)
		{
			return;
		}
		start = node->end;
		node = node->next;
	}
	while (node != nullptr && node->start < end)
	{
		DoRemoveClipRange(start, node->start);
		start = node->end;
		node = node->next;
	}
	if (start < end)
	{
		DoRemoveClipRange(start, end);
	}
}

uint32_t Clipper::AngleToPseudo(uint32_t angle)
{
	const double c = fasttrig.cos(angle);
	const double s = fasttrig.sin(angle);
	double r = s / (std::fabs(c) + std::fabs(s));
	if (c < 0)
	{
		r = 2 - r;
	}
	return PseudoOfRatio(r);
}

uint32_t Clipper::PitchToPseudo(double pitch)
{
	return AngleToPseudo(DM_RoundToLow32(-pitch * (TwoTo32 / 360.0)) + 0x40000000u);
}

uint32_t Clipper::PointToPseudoAngle(double x, double y) const
{
	const TVector3<double>& origin = outOfBounds ? viewpoint->OrbitCenter : viewpoint->Pos;
	const double dx = x - origin.X;
	const double dy = y - origin.Y;
	if (dx == 0 && dy == 0)
	{
		return 0;
	}
	if (!outOfBounds && viewpoint->IsOrtho())
	{
		return PointToPseudoOrthoAngle(x, y);
	}
	return PseudoOfDirection(dx, dy);
}

uint32_t Clipper::PointToPseudoOrthoAngle(double x, double y) const
{
	const uint32_t yaw = DegreesToBAM(viewpoint->Angles.Yaw.Degrees());
	if (OrthoDistance(viewpoint) == 0)
	{
		return AngleToPseudo(yaw);
	}
	const double vx = x - viewpoint->OrbitCenter.X;
	const double vy = y - viewpoint->OrbitCenter.Y;
	const uint32_t halfAngle = viewpoint->FrustumHalfAngle;
	const double d = fasttrig.sin(ScreenSideAngle(viewpoint, vx, vy)) * std::sqrt(vx * vx + vy * vy) * viewpoint->OrthoScaleY;
	uint32_t angle;
	if (std::fabs(d) < 1.13)
	{
		// A yaw near 0 or a full turn puts the value outside 32 bits: the
		// angle wraps round the circle like every other.
		const double value = double(yaw) - 0.5 * double(halfAngle) * d;
		angle = uint32_t(uint64_t(int64_t(value)));
	}
	else
	{
		angle = d > 0 ? yaw - halfAngle : yaw + halfAngle;
	}
	return AngleToPseudo(angle);
}

uint32_t Clipper::PointToPseudoPitch(double x, double y, double z) const
{
	const double dx = x - viewpoint->Pos.X;
	const double dy = y - viewpoint->Pos.Y;
	const double dz = z - viewpoint->Pos.Z;
	if (dx == 0 && dy == 0 && dz == 0)
	{
		return 0;
	}
	if (viewpoint->IsOrtho())
	{
		return PointToPseudoOrthoPitch(x, y, z);
	}
	double r = dz / (std::sqrt(dx * dx + dy * dy) + std::fabs(dz));
	if (viewpoint->TanCos * dx + viewpoint->TanSin * dy <= 0)
	{
		r = 2 - r;
	}
	return PseudoOfRatio(r + 1);
}

uint32_t Clipper::PointToPseudoOrthoPitch(double x, double y, double z) const
{
	double pitch = viewpoint->Angles.Pitch.Degrees();
	if (OrthoDistance(viewpoint) > 0)
	{
		const double vx = x - viewpoint->OrbitCenter.X;
		const double vy = y - viewpoint->OrbitCenter.Y;
		const double vz = z - viewpoint->OrbitCenter.Z;
		const double d = (std::sqrt(vx * vx + vy * vy) * viewpoint->PitchSin *
				fasttrig.cos(ScreenSideAngle(viewpoint, vx, vy)) + viewpoint->PitchCos * vz) *
			viewpoint->OrthoScale;
		if (std::fabs(d) > 1.5)
		{
			pitch += d > 0 ? -0.75 * viewpoint->FieldOfView : 0.75 * viewpoint->FieldOfView;
		}
		else
		{
			pitch -= 0.5 * d * viewpoint->FieldOfView;
		}
	}
	return PitchToPseudo(pitch);
}

uint32_t Clipper::GetClipAngle(vertex_t* vertex) const
{
	if (vertex->clipAngleStamp != clipAngleGeneration)
	{
		vertex->clipAngleStamp = clipAngleGeneration;
		vertex->clipAngle = PointToPseudoAngle(vertex->fX(), vertex->fY());
	}
	return vertex->clipAngle;
}

bool Clipper::CheckBox(const float* box) const
{
	const double x = viewpoint->Pos.X;
	const double y = viewpoint->Pos.Y;
	const int column = x <= box[BOXLEFT] ? 0 : x < box[BOXRIGHT] ? 1 : 2;
	const int row = y >= box[BOXTOP] ? 0 : y > box[BOXBOTTOM] ? 4 : 8;
	const int boxpos = row + column;
	if (boxpos == 5)
	{
		return true;
	}
	const uint8_t* corners = BoxSilhouetteCorners[boxpos];
	const uint32_t a1 = PointToPseudoAngle(box[corners[0]], box[corners[1]]);
	const uint32_t a2 = PointToPseudoAngle(box[corners[2]], box[corners[3]]);
	if (viewpoint->IsOrtho())
	{
		if (a1 != a2)
		{
			return true;
		}
		uint32_t a3 = a1;
		if (boxpos == 0 || boxpos == 10)
		{
			a3 = PointToPseudoAngle(box[corners[2]], box[corners[1]]);
		}
		else if (boxpos == 2 || boxpos == 8)
		{
			a3 = PointToPseudoAngle(box[corners[0]], box[corners[3]]);
		}
		if (a3 != a1)
		{
			return true;
		}
	}
	return SafeCheckRange(a2, a1);
}

bool Clipper::CheckBoxOrthoPitch(const float* box) const
{
	if (!viewpoint->IsOrtho())
	{
		return true;
	}
	const double camZ = viewpoint->camera != nullptr ? viewpoint->camera->pos.Z : viewpoint->Pos.Z;
	const double h = 1 / (viewpoint->PitchCos * viewpoint->OrthoScale);
	const double zLow = camZ - h;
	const double zHigh = camZ + h;
	// top, bottom, left, right
	uint32_t lo = PointToPseudoPitch(box[2], box[0], zLow);
	uint32_t hi = PointToPseudoPitch(box[2], box[0], zHigh);
	for (int yi : { 0, 1 })
	{
		for (int xi : { 2, 3 })
		{
			const uint32_t low = PointToPseudoPitch(box[xi], box[yi], zLow);
			if (int32_t(lo - low) >= 0)
			{
				lo = low;
			}
			const uint32_t high = PointToPseudoPitch(box[xi], box[yi], zHigh);
			if (int32_t(high - hi) >= 0)
			{
				hi = high;
			}
		}
	}
	return hi != lo;
}

Clipper& SceneClipper()
{
	static Clipper clipper;
	return clipper;
}

Clipper& ScenePitchClipper()
{
	static Clipper clipper;
	return clipper;
}

Clipper& SceneOutOfBoundsClipper()
{
	static Clipper clipper;
	clipper.SetOutOfBounds(true);
	return clipper;
}
