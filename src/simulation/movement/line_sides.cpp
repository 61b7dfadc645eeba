// Line and box sides, field of view and the ring search of the blockmap.

#include "simulation/movement/line_sides.h"

#include <algorithm>
#include <cmath>

#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "simulation/movement/portal_groups.h"
#include "simulation/movement/world_links.h"
#include "utility/dmath.h"

int P_VanillaPointOnLineSide(double x, double y, const line_t* line)
{
	const double x1 = line->v1->fX(), y1 = line->v1->fY();
	const double dx = line->delta.X, dy = line->delta.Y;
	if (dx == 0)
	{
		return x <= x1 ? dy > 0 : dy < 0;
	}
	if (dy == 0)
	{
		return y <= y1 ? dx < 0 : dx > 0;
	}
	// The fixed-point products of the original test, with their overflow,
	// for lines that ask for it.
	const int64_t a = int64_t((x - x1) * 65536);
	const int64_t b = int64_t((y - y1) * 65536);
	const int32_t left = int32_t((a * int64_t(dy * 256)) >> 16);
	const int32_t right = int32_t((b * int64_t(dx * 256)) >> 16);
	return right >= left ? 1 : 0;
}

int P_PointOnLineSidePrecise(double x, double y, const line_t* line)
{
	return (y - line->v1->fY()) * line->delta.X + line->delta.Y * (line->v1->fX() - x) > 1. / 65536 ? 1 : 0;
}

int P_PointOnLineSide(double x, double y, const line_t* line)
{
	return (line->flags & ML_FIXEDSIDETEST) ? P_VanillaPointOnLineSide(x, y, line) : P_PointOnLineSidePrecise(x, y, line);
}

int BoxOnLineSide(const FBoundingBox& box, const line_t* line)
{
	const double x1 = line->v1->fX(), y1 = line->v1->fY();
	const double dx = line->delta.X, dy = line->delta.Y;
	int p1, p2;
	if (dx == 0)
	{
		p1 = box.right < x1;
		p2 = box.left < x1;
		if (dy < 0)
		{
			p1 ^= 1;
			p2 ^= 1;
		}
	}
	else if (dy == 0)
	{
		p1 = box.top > y1;
		p2 = box.bottom > y1;
		if (dx < 0)
		{
			p1 ^= 1;
			p2 ^= 1;
		}
	}
	else if (dx * dy >= 0)
	{
		p1 = P_PointOnLineSide(box.left, box.top, line);
		p2 = P_PointOnLineSide(box.right, box.bottom, line);
	}
	else
	{
		p1 = P_PointOnLineSide(box.right, box.top, line);
		p2 = P_PointOnLineSide(box.left, box.bottom, line);
	}
	return p1 == p2 ? p1 : -1;
}

bool P_CheckFov(AActor* t1, AActor* t2, double fov)
{
	if (t2 == nullptr)
	{
		NullParam("\"t2\"");
	}
	const int fromGroup = t2->Sector != nullptr ? t2->Sector->PortalGroup : 0;
	const int toGroup = t1->Sector != nullptr ? t1->Sector->PortalGroup : 0;
	const DVector2 offset = GroupOffset(t1->Level, fromGroup, toGroup);
	const double angle = dm_atan2(t2->pos.Y + offset.Y - t1->pos.Y, t2->pos.X + offset.X - t1->pos.X) * (180. / 3.14159265358979323846);
	// Through the binary angle, as the stored angles wrap.
	const double delta = DAngle::fromBam(int32_t(DAngle::fromDeg(angle - t1->Angles.Yaw.Degrees()).BAMs())).Degrees();
	return std::fabs(delta) <= fov;
}

AActor* P_BlockmapSearch(AActor* mo, int distance, BlockmapSearchCheck check, void* params)
{
	const FBlockmap& bmap = mo->Level->blockmap;
	const int width = bmap.bmapwidth, height = bmap.bmapheight;
	const int startx = BlockmapCell(mo->pos.X, bmap.bmaporgx);
	const int starty = BlockmapCell(mo->pos.Y, bmap.bmaporgy);
	validcount++;

	if (unsigned(startx) < unsigned(width) && unsigned(starty) < unsigned(height))
	{
		if (AActor* found = check(mo, startx + starty * width, params))
		{
			return found;
		}
	}
	if (width <= 0 || height <= 0)
	{
		return nullptr;
	}
	for (int ring = 1; ring <= distance; ring++)
	{
		if (startx + ring < 0 || starty + ring < 0)
		{
			continue;
		}
		const int minx = std::clamp(startx - ring, 0, width - 1);
		const int maxx = std::min(startx + ring, width - 1);
		const int miny = std::clamp(starty - ring, 0, height - 1);
		const int maxy = std::min(starty + ring, height - 1);
		const auto visit = [&](int x, int y) { return check(mo, x + y * width, params); };
		AActor* found = nullptr;
		if (maxx >= minx)
		{
			for (int x = minx; x <= maxx && found == nullptr; x++) found = visit(x, miny);
		}
		for (int y = miny; y <= maxy && found == nullptr; y++) found = visit(maxx, y);
		for (int x = maxx; x >= minx && found == nullptr; x--) found = visit(x, maxy);
		for (int y = maxy; y > miny && found == nullptr; y--) found = visit(minx, y);
		if (found != nullptr)
		{
			return found;
		}
	}
	return nullptr;
}

bool IsOkayToAttackTarget(AActor* searcher, AActor* target)
{
	return target != searcher && (target->flags & MF_SHOOTABLE);
}

namespace
{

struct MonsterSearchParams
{
	double fov;
	bool onlyseekable;
	bool frontonly;
	double x, y, dx, dy;
};

AActor* RoughBlockCheck(AActor* mo, int cellIndex, void* rawParams)
{
	const auto* params = static_cast<const MonsterSearchParams*>(rawParams);
	for (FBlockNode* node = BlockmapCellHead(mo->Level, cellIndex); node != nullptr; node = node->cellnext)
	{
		AActor* actor = node->actor;
		if (actor == mo)
		{
			continue;
		}
		if (params->onlyseekable && !mo->CanSeek(actor))
		{
			continue;
		}
		if (params->frontonly && (actor->pos.Y - params->y) * params->dx + (params->x - actor->pos.X) * params->dy > 1. / 65536)
		{
			continue;
		}
		if (params->fov > 0 && !P_CheckFov(mo, actor, params->fov))
		{
			continue;
		}
		if (IsOkayToAttackTarget(mo, actor))
		{
			return actor;
		}
	}
	return nullptr;
}

} // namespace

AActor* P_RoughMonsterSearch(AActor* mo, int distance, bool onlyseekable, bool frontonly, double fov)
{
	MonsterSearchParams params { fov, onlyseekable, frontonly, mo->pos.X, mo->pos.Y, 0, 0 };
	if (frontonly)
	{
		const uint32_t yaw = mo->Angles.Yaw.BAMs();
		params.dx = -fasttrig.sin(yaw);
		params.dy = -fasttrig.cos(yaw);
	}
	if (mo->Level->blockmap.blocklinks.Size() == 0)
	{
		return nullptr;
	}
	return P_BlockmapSearch(mo, distance, RoughBlockCheck, &params);
}
