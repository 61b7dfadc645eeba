// Line and sector portal records at run time.

#include "simulation/movement/line_portals.h"

#include "console/cvars.h"
#include "utility/printf.h"
#include "objects/class_registry.h"
#include "world/actor.h"
#include "simulation/movement/movement_math.h"
#include "level/tag_iterators.h"

// Kept for mods that read it; the engine does not limit recursion by it.
CVAR(Int, sv_portal_recursions, 4, Archived | ServerInfo)

namespace
{

constexpr double NoPlaneZ = 3.4028234663852886e38;

bool OnPolyobject(const line_t* line)
{
	return line->sidedef[0] != nullptr && (line->sidedef[0]->Flags & WALLF_POLYOBJ);
}

void ComputePortalRotation(FLinePortal* portal)
{
	if (portal == nullptr || portal->mDestination == nullptr)
	{
		return;
	}
	if (portal->mType == LinePortalType::Linked)
	{
		portal->mSinRot = 0;
		portal->mCosRot = 1;
		portal->mAngleDiff = 0;
		return;
	}
	const FPortalRotation rotation = PortalRotation(portal->mOrigin->delta.X, portal->mOrigin->delta.Y,
		portal->mDestination->delta.X, portal->mDestination->delta.Y);
	portal->mAngleDiff = rotation.angleDiff;
	portal->mSinRot = rotation.sinRot;
	portal->mCosRot = rotation.cosRot;
	if (OnPolyobject(portal->mOrigin) || OnPolyobject(portal->mDestination)) portal->mFlags |= PORTF_POLYOBJ;
	else portal->mFlags &= ~PORTF_POLYOBJ;
}

// The portal a translation goes through. Its rotation is kept up to date by
// whatever turns its lines (P_UpdatePolyobjectPortals), so a translation only
// reads the record: the render threads translate through portals at once.
const FLinePortal* TranslationPortal(const line_t* line)
{
	return line != nullptr ? GetLinePortal(line) : nullptr;
}

FPortalRotation RotationOf(const FLinePortal* portal)
{
	return { portal->mAngleDiff, portal->mSinRot, portal->mCosRot };
}

FPortalPlane PlaneOf(const secplane_t& plane)
{
	return { plane.normal.X, plane.normal.Y, plane.D, plane.negiC };
}

FPortalClipLine ClipLineOf(const line_t* line)
{
	return { line->v1->fX(), line->v1->fY(), line->v2->fX(), line->v2->fY(), line->delta.X, line->delta.Y };
}

} // namespace

FLinePortal* GetLinePortal(const line_t* line)
{
	FLevelLocals* level = line->frontsector != nullptr ? line->frontsector->Level : ::Level;
	if (level == nullptr || unsigned(line->portalindex) >= level->linePortals.Size())
	{
		return nullptr;
	}
	return &level->linePortals[unsigned(line->portalindex)];
}

void P_UpdatePolyobjectPortals(FLevelLocals* level)
{
	if (level == nullptr)
	{
		return;
	}
	for (FLinePortal& portal : level->linePortals)
	{
		if (portal.mFlags & PORTF_POLYOBJ)
		{
			ComputePortalRotation(&portal);
		}
	}
}

line_t* FLevelLocals::FindPortalDestination(line_t* source, int tag, int matchSpecial)
{
	if (tag == 0)
	{
		return nullptr;
	}
	FLineIdIterator it(tagManager, tag);
	for (int index; (index = it.Next()) >= 0;)
	{
		line_t* line = &lines[unsigned(index)];
		if (line != source && (matchSpecial == -1 || line->special == matchSpecial))
		{
			return line;
		}
	}
	return nullptr;
}

void FLevelLocals::UpdatePortal(FLinePortal* portal)
{
	if (portal->mType != LinePortalType::Visual && portal->mOrigin->backsector == nullptr
		&& !OnPolyobject(portal->mOrigin))
	{
		Printf("\034GWarning: Traversable portals must have a back-sector and empty space behind them (or be on a "
			   "polyobject)! Changing line %d to visual-portal!\n",
			portal->mOrigin->Index());
		portal->mType = LinePortalType::Visual;
		portal->mDefFlags &= ~(PORTF_PASSABLE | PORTF_SOUNDTRAVERSE | PORTF_INTERACTIVE);
	}

	if (portal->mDestination == nullptr)
	{
		portal->mFlags = 0;
	}
	else
	{
		const unsigned back = unsigned(portal->mDestination->portalindex);
		const FLinePortal* reverse = back < linePortals.Size() ? &linePortals[back] : nullptr;
		if (reverse == nullptr || reverse->mDestination != portal->mOrigin)
		{
			portal->mFlags = portal->mDefFlags & ~PORTF_INTERACTIVE;
			if (portal->mType == LinePortalType::Linked)
			{
				portal->mType = LinePortalType::Teleport;
				portal->mDefFlags &= ~PORTF_INTERACTIVE;
				Printf("\034GWarning: linked portal did not have matching reverse portal. Changing line %d to "
					   "teleport-portal!\n",
					portal->mOrigin->Index());
			}
		}
		else
		{
			portal->mFlags = portal->mDefFlags;
			if (portal->mType == LinePortalType::Linked)
			{
				if (reverse->mType == LinePortalType::Linked)
				{
					LinkedPortalDisplacement(portal->mOrigin->v1->fX(), portal->mOrigin->v1->fY(),
						portal->mDestination->v2->fX(), portal->mDestination->v2->fY(), portal->mDisplacement.X,
						portal->mDisplacement.Y);
				}
				else
				{
					portal->mType = LinePortalType::Interactive;
				}
			}
		}
	}
	ComputePortalRotation(portal);
}

bool FLevelLocals::ChangePortalLine(line_t* line, int destinationId)
{
	// Id 0 names the activating line, and a special started by a script or a
	// peer's command has none.
	if (line == nullptr || unsigned(line->portalindex) >= linePortals.Size())
	{
		return false;
	}
	FLinePortal* portal = &linePortals[unsigned(line->portalindex)];
	// Linked portals define the portal groups; moving one would break them.
	if (portal->mType == LinePortalType::Linked)
	{
		return false;
	}
	line_t* destination = nullptr;
	if (destinationId != 0)
	{
		FLineIdIterator it(tagManager, destinationId);
		for (int index; (index = it.Next()) >= 0;)
		{
			if (&lines[unsigned(index)] != line)
			{
				destination = &lines[unsigned(index)];
				break;
			}
		}
	}
	portal->mDestination = destination;
	if (destination != nullptr)
	{
		FLinePortal* reverse = unsigned(destination->portalindex) < linePortals.Size()
			? &linePortals[unsigned(destination->portalindex)]
			: nullptr;
		if (portal->mType == LinePortalType::Interactive && reverse != nullptr
			&& reverse->mType == LinePortalType::Interactive && reverse->mDestination == line)
		{
			portal->mFlags = portal->mDefFlags | PORTF_INTERACTIVE;
			reverse->mFlags = reverse->mDefFlags | PORTF_INTERACTIVE;
			ComputePortalRotation(portal);
			ComputePortalRotation(reverse);
		}
		else
		{
			portal->mFlags = portal->mDefFlags;
		}
	}
	else
	{
		portal->mFlags = 0;
	}
	ComputePortalRotation(portal);
	return true;
}

bool FLevelLocals::ChangePortal(line_t* line, int thisId, int destinationId)
{
	if (thisId == 0)
	{
		return ChangePortalLine(line, destinationId);
	}
	bool changed = false;
	FLineIdIterator it(tagManager, thisId);
	for (int index; (index = it.Next()) >= 0;)
	{
		changed |= ChangePortalLine(&lines[unsigned(index)], destinationId);
	}
	return changed;
}

unsigned FLevelLocals::GetSkyboxPortal(AActor* viewpoint)
{
	if (viewpoint == nullptr)
	{
		return 1;
	}
	for (unsigned i = 0; i < sectorPortals.Size(); i++)
	{
		FSectorPortal& portal = sectorPortals[i];
		if (portal.mSkybox != nullptr && (portal.mSkybox->Flags & FlagDestroyed))
		{
			portal.mSkybox = nullptr;
		}
		if (portal.mSkybox == viewpoint)
		{
			return i;
		}
	}
	FSectorPortal portal;
	portal.mType = SectorPortalType::SkyViewpoint;
	const PClass* type = viewpoint->GetClass();
	portal.mFlags = type != nullptr && type->IsDescendantOf(NAME_SkyCamCompat) ? 0 : PORTSF_SKYFLATONLY;
	portal.mSkybox = viewpoint;
	portal.mDestination = viewpoint->Sector;
	return sectorPortals.Push(portal);
}

unsigned FLevelLocals::GetPortal(int type, int plane, sector_t* from, sector_t* to, const DVector2& displacement)
{
	FSectorPortal portal;
	portal.mType = type;
	portal.mPlane = plane;
	portal.mOrigin = from;
	portal.mDestination = to;
	portal.mDisplacement = displacement;
	portal.mPlaneZ = type == SectorPortalType::Linked && from != nullptr ? from->GetPlaneTexZ(plane) : NoPlaneZ;
	return sectorPortals.Push(portal);
}

unsigned FLevelLocals::GetStackPortal(AActor* point, int plane)
{
	FSectorPortal portal;
	portal.mType = SectorPortalType::StackedSector;
	portal.mPlane = plane;
	AActor* anchor = point->target;
	portal.mOrigin = anchor != nullptr ? anchor->Sector : nullptr;
	portal.mDestination = point->Sector;
	portal.mPlaneZ = NoPlaneZ;
	portal.mSkybox = point;
	return sectorPortals.Push(portal);
}

void P_TranslatePortalXY(const line_t* line, double& x, double& y)
{
	const FLinePortal* portal = TranslationPortal(line);
	if (portal == nullptr || portal->mDestination == nullptr)
	{
		return;
	}
	const vertex_t* destination = portal->mDestination->v2;
	PortalTranslatePoint(x, y, line->v1->fX(), line->v1->fY(), destination->fX(), destination->fY(), RotationOf(portal));
}

void P_TranslatePortalVXVY(const line_t* line, double& vx, double& vy)
{
	const FLinePortal* portal = TranslationPortal(line);
	if (portal == nullptr)
	{
		return;
	}
	PortalRotateVector(vx, vy, RotationOf(portal));
}

void P_TranslatePortalAngle(const line_t* line, DAngle& angle)
{
	const FLinePortal* portal = TranslationPortal(line);
	if (portal == nullptr)
	{
		return;
	}
	angle = DAngle::fromDeg(PortalTranslateDegrees(angle.Degrees(), portal->mAngleDiff));
}

void P_TranslatePortalZ(const line_t* line, double& z)
{
	const FLinePortal* portal = TranslationPortal(line);
	if (portal == nullptr || portal->mAlign == 0 || portal->mDestination == nullptr)
	{
		return;
	}
	const sector_t* from = line->frontsector;
	const sector_t* to = portal->mDestination->frontsector;
	if (from == nullptr || to == nullptr)
	{
		return;
	}
	const vertex_t* o = line->v1;
	const vertex_t* d = portal->mDestination->v2;
	const bool floors = portal->mAlign == 1;
	const secplane_t& fromPlane = floors ? from->floorplane : from->ceilingplane;
	const secplane_t& toPlane = floors ? to->floorplane : to->ceilingplane;
	z = PortalTranslateHeight(z, PlaneOf(fromPlane), o->fX(), o->fY(), PlaneOf(toPlane), d->fX(), d->fY());
}

bool P_ClipLineToPortal(const line_t* line, const line_t* portal, const DVector2& viewpoint, bool, bool)
{
	return PortalClipLine(ClipLineOf(line), ClipLineOf(portal), viewpoint.X, viewpoint.Y);
}

void FLinePortalTraverse::AddLineIntercepts(int bx, int by)
{
	const FPortalCellGrid& grid = Level->portalCells;
	if (bx < 0 || by < 0 || bx >= grid.width || by >= grid.height)
	{
		return;
	}
	const FPortalCell& cell = grid.cells[unsigned(bx + by * grid.width)];
	const double endx = trace.x + trace.dx, endy = trace.y + trace.dy;
	for (line_t* line : cell.portalLines)
	{
		if (line->validcount == validcount)
		{
			continue;
		}
		const auto traceSide = [this](const vertex_t* v) {
			return (v->fY() - trace.y) * trace.dx + (trace.x - v->fX()) * trace.dy > SideEpsilon;
		};
		if (traceSide(line->v1) == traceSide(line->v2))
		{
			continue;
		}
		const auto lineSide = [line](double px, double py) {
			return (py - line->v1->fY()) * line->delta.X + (line->v1->fX() - px) * line->delta.Y;
		};
		if (lineSide(trace.x, trace.y) > SideEpsilon || lineSide(endx, endy) <= SideEpsilon)
		{
			continue;
		}
		const divline_t dl = { line->v1->fX(), line->v1->fY(), line->delta.X, line->delta.Y };
		const double frac = P_InterceptVector(&trace, &dl);
		if (frac < 0 || frac > 1)
		{
			continue;
		}
		AddIntercept(frac, true, line);
	}
}
