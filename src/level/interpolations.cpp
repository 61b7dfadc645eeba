#include "level/interpolations.h"

#include "level/extra_floors.h"
#include "level/game_serializer.h"
#include "level/interpolator.h"
#include "level/level_locals.h"
#include "level/polyobjects.h"
#include "level/sector_portals.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"

IMPLEMENT_CLASS(DInterpolation, true, true)
IMPLEMENT_CLASS(DSectorPlaneInterpolation, false, false)
IMPLEMENT_CLASS(DSectorScrollInterpolation, false, false)
IMPLEMENT_CLASS(DWallScrollInterpolation, false, false)
IMPLEMENT_CLASS(DPolyobjInterpolation, false, false)

IMPLEMENT_POINTERS_START(DInterpolation)
	IMPLEMENT_POINTER(next)
	IMPLEMENT_POINTER(prev)
IMPLEMENT_POINTERS_END

namespace
{

double Lerp(double from, double to, double fraction)
{
	return from + (to - from) * fraction;
}

}

// List

void FInterpolator::AddInterpolation(DInterpolation* interpolation)
{
	interpolation->next = Head;
	if (Head != nullptr) Head->prev = interpolation;
	interpolation->prev = nullptr;
	Head = interpolation;
	GC::WriteBarrier(interpolation);
}

void FInterpolator::RemoveInterpolation(DInterpolation* interpolation)
{
	if (Head == interpolation)
	{
		Head = interpolation->next;
		if (Head != nullptr) Head->prev = nullptr;
	}
	else
	{
		if (interpolation->prev != nullptr) interpolation->prev->next = interpolation->next;
		if (interpolation->next != nullptr) interpolation->next->prev = interpolation->prev;
	}
	interpolation->next = nullptr;
	interpolation->prev = nullptr;
}

void FInterpolator::UpdateInterpolations()
{
	for (DInterpolation* probe = Head; probe != nullptr; probe = probe->next)
	{
		probe->UpdateInterpolation();
	}
}

void FInterpolator::DoInterpolations(double fraction)
{
	if (fraction >= 1.0)
	{
		didInterpolate = false;
		return;
	}
	didInterpolate = true;
	DInterpolation* next;
	for (DInterpolation* probe = Head; probe != nullptr; probe = next)
	{
		// An interpolation that stood still may remove itself here.
		next = probe->next;
		probe->Interpolate(fraction);
	}
}

void FInterpolator::RestoreInterpolations()
{
	if (!didInterpolate) return;
	didInterpolate = false;
	for (DInterpolation* probe = Head; probe != nullptr; probe = probe->next)
	{
		probe->Restore();
	}
}

void FInterpolator::ClearInterpolations()
{
	DInterpolation* probe = Head;
	Head = nullptr;
	didInterpolate = false;
	while (probe != nullptr)
	{
		DInterpolation* next = probe->next;
		probe->next = probe->prev = nullptr;
		probe->UnlinkFromMap();
		probe->Destroy();
		probe = next;
	}
}

int FInterpolator::CountInterpolations() const
{
	int count = 0;
	for (DInterpolation* probe = Head; probe != nullptr; probe = probe->next) count++;
	return count;
}

void FInterpolator::Serialize(FSerializer& arc, const char* key)
{
	if (!arc.BeginObject(key))
	{
		if (arc.isReading()) Head = nullptr;
		return;
	}
	DInterpolation* head = Head;
	arc("head", head);
	arc.EndObject();
	if (!arc.isReading()) return;
	Head = head;
	didInterpolate = false;
	// A savegame may name parts this map lacks: those interpolations go,
	// and the rest of the level loads.
	DInterpolation* next;
	for (DInterpolation* probe = Head; probe != nullptr; probe = next)
	{
		next = probe->next;
		if (!probe->ValidAfterLoad()) probe->RemoveFromMap();
	}
}

// Base

int DInterpolation::DelRef(bool force)
{
	if (refcount > 0) --refcount;
	if (force && refcount == 0)
	{
		RemoveFromMap();
		return 0;
	}
	return refcount;
}

void DInterpolation::Start(FLevelLocals* owner)
{
	level = owner;
	refcount = 0;
	UpdateInterpolation();
	if (level != nullptr) level->interpolator.AddInterpolation(this);
}

void DInterpolation::RemoveFromMap()
{
	UnlinkFromMap();
	Destroy();
}

void DInterpolation::UnlinkFromMap()
{
	if (level != nullptr) level->interpolator.RemoveInterpolation(this);
	refcount = 0;
}

void DInterpolation::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "refcount", refcount, (int*)nullptr);
	arc("next", next);
	arc("prev", prev);
	::Serialize(arc, "level", level, (FLevelLocals**)nullptr);
}

void SerializeInterpolation(FSerializer& arc, const char* key, DInterpolation*& held)
{
	if (arc.isWriting()) GC::ReadBarrier(held);
	arc(key, held);
}

void ReleaseInterpolation(DInterpolation*& held, bool force)
{
	if (GC::ReadBarrier(held) != nullptr) held->DelRef(force);
	held = nullptr;
}

// Sector planes

DSectorPlaneInterpolation* DSectorPlaneInterpolation::Make(sector_t* sector, bool ceiling, bool attach)
{
	auto* made = Create<DSectorPlaneInterpolation>();
	made->sector = sector;
	made->ceiling = ceiling;
	made->Start(sector->Level);
	if (attach)
	{
		P_Start3dMidtexInterpolations(made->attached, sector, ceiling);
		P_StartLinkedSectorInterpolations(made->attached, sector, ceiling);
	}
	return made;
}

void DSectorPlaneInterpolation::UnlinkFromMap()
{
	if (sector != nullptr)
	{
		DInterpolation*& slot = sector->interpolations[ceiling ? sector_t::CeilingMove : sector_t::FloorMove];
		if (slot == this) slot = nullptr;
		sector = nullptr;
	}
	for (DInterpolation* carried : attached)
	{
		if (GC::ReadBarrier(carried) != nullptr) carried->DelRef();
	}
	attached.Clear();
	Super::UnlinkFromMap();
}

void DSectorPlaneInterpolation::UpdateInterpolation()
{
	const int pos = ceiling ? sector_t::ceiling : sector_t::floor;
	oldheight = ceiling ? sector->ceilingplane.D : sector->floorplane.D;
	oldtexz = sector->GetPlaneTexZ(pos);
}

void DSectorPlaneInterpolation::Interpolate(double fraction)
{
	const int pos = ceiling ? sector_t::ceiling : sector_t::floor;
	secplane_t& plane = ceiling ? sector->ceilingplane : sector->floorplane;
	bakheight = plane.D;
	baktexz = sector->GetPlaneTexZ(pos);
	if (refcount == 0 && oldheight == bakheight)
	{
		RemoveFromMap();
		return;
	}
	plane.D = Lerp(oldheight, bakheight, fraction);
	sector->SetPlaneTexZ(pos, Lerp(oldtexz, baktexz, fraction), true);
	P_RecalculateAttached3DFloors(sector);
	CheckPortalPlane(sector, pos);
}

void DSectorPlaneInterpolation::Restore()
{
	const int pos = ceiling ? sector_t::ceiling : sector_t::floor;
	(ceiling ? sector->ceilingplane : sector->floorplane).D = bakheight;
	sector->SetPlaneTexZ(pos, baktexz, true);
	P_RecalculateAttached3DFloors(sector);
	CheckPortalPlane(sector, pos);
}

void DSectorPlaneInterpolation::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "sector", sector, (sector_t**)nullptr);
	::Serialize(arc, "ceiling", ceiling, (bool*)nullptr);
	::Serialize(arc, "oldheight", oldheight, (double*)nullptr);
	::Serialize(arc, "oldtexz", oldtexz, (double*)nullptr);
	if (arc.isWriting())
	{
		if (attached.Size() == 0 || !arc.BeginArray("attached")) return;
		for (DInterpolation*& carried : attached) SerializeInterpolation(arc, nullptr, carried);
		arc.EndArray();
		return;
	}
	attached.Clear();
	if (!arc.BeginArray("attached")) return;
	const unsigned count = arc.ArraySize();
	for (unsigned i = 0; i < count; i++)
	{
		DInterpolation* carried = nullptr;
		SerializeInterpolation(arc, nullptr, carried);
		if (carried != nullptr) attached.Push(carried);
	}
	arc.EndArray();
}

size_t DSectorPlaneInterpolation::PropagateMark()
{
	GC::MarkArray(attached);
	return Super::PropagateMark();
}

// Sector texture scrolls

DSectorScrollInterpolation* DSectorScrollInterpolation::Make(sector_t* sector, bool ceiling)
{
	auto* made = Create<DSectorScrollInterpolation>();
	made->sector = sector;
	made->ceiling = ceiling;
	made->Start(sector->Level);
	return made;
}

void DSectorScrollInterpolation::UnlinkFromMap()
{
	if (sector != nullptr)
	{
		DInterpolation*& slot = sector->interpolations[ceiling ? sector_t::CeilingScroll : sector_t::FloorScroll];
		if (slot == this) slot = nullptr;
		sector = nullptr;
	}
	Super::UnlinkFromMap();
}

void DSectorScrollInterpolation::UpdateInterpolation()
{
	const auto& xform = sector->planes[ceiling ? sector_t::ceiling : sector_t::floor].xform;
	oldx = xform.xOffs;
	oldy = xform.yOffs;
}

void DSectorScrollInterpolation::Interpolate(double fraction)
{
	auto& xform = sector->planes[ceiling ? sector_t::ceiling : sector_t::floor].xform;
	bakx = xform.xOffs;
	baky = xform.yOffs;
	if (refcount == 0 && oldx == bakx && oldy == baky)
	{
		RemoveFromMap();
		return;
	}
	xform.xOffs = Lerp(oldx, bakx, fraction);
	xform.yOffs = Lerp(oldy, baky, fraction);
}

void DSectorScrollInterpolation::Restore()
{
	auto& xform = sector->planes[ceiling ? sector_t::ceiling : sector_t::floor].xform;
	xform.xOffs = bakx;
	xform.yOffs = baky;
}

void DSectorScrollInterpolation::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "sector", sector, (sector_t**)nullptr);
	::Serialize(arc, "ceiling", ceiling, (bool*)nullptr);
	::Serialize(arc, "oldx", oldx, (double*)nullptr);
	::Serialize(arc, "oldy", oldy, (double*)nullptr);
}

// Wall texture scrolls

DWallScrollInterpolation* DWallScrollInterpolation::Make(side_t* side, int part)
{
	auto* made = Create<DWallScrollInterpolation>();
	made->side = side;
	made->part = part;
	made->Start(side->sector != nullptr ? side->sector->Level : nullptr);
	return made;
}

void DWallScrollInterpolation::UnlinkFromMap()
{
	if (side != nullptr)
	{
		if (part >= 0 && part <= 2 && side->textures[part].interpolation == this) side->textures[part].interpolation = nullptr;
		side = nullptr;
	}
	Super::UnlinkFromMap();
}

void DWallScrollInterpolation::UpdateInterpolation()
{
	oldx = side->textures[part].xOffset;
	oldy = side->textures[part].yOffset;
}

void DWallScrollInterpolation::Interpolate(double fraction)
{
	side_t::part& texture = side->textures[part];
	bakx = texture.xOffset;
	baky = texture.yOffset;
	if (refcount == 0 && oldx == bakx && oldy == baky)
	{
		RemoveFromMap();
		return;
	}
	texture.xOffset = Lerp(oldx, bakx, fraction);
	texture.yOffset = Lerp(oldy, baky, fraction);
}

void DWallScrollInterpolation::Restore()
{
	side->textures[part].xOffset = bakx;
	side->textures[part].yOffset = baky;
}

void DWallScrollInterpolation::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "side", side, (side_t**)nullptr);
	::Serialize(arc, "part", part, (int*)nullptr);
	::Serialize(arc, "oldx", oldx, (double*)nullptr);
	::Serialize(arc, "oldy", oldy, (double*)nullptr);
}

// Polyobjects

DPolyobjInterpolation* DPolyobjInterpolation::Make(FPolyObj* poly)
{
	auto* made = Create<DPolyobjInterpolation>();
	made->poly = poly;
	made->oldverts.Resize(poly->Vertices.Size() * 2);
	made->bakverts.Resize(poly->Vertices.Size() * 2);
	made->Start(poly->Level);
	return made;
}

void DPolyobjInterpolation::UnlinkFromMap()
{
	if (poly != nullptr && poly->interpolation == this) poly->interpolation = nullptr;
	Super::UnlinkFromMap();
}

void DPolyobjInterpolation::UpdateInterpolation()
{
	for (unsigned i = 0; i < poly->Vertices.Size(); i++)
	{
		oldverts[i * 2] = poly->Vertices[i]->p.X;
		oldverts[i * 2 + 1] = poly->Vertices[i]->p.Y;
	}
	oldcx = poly->CenterSpot.X;
	oldcy = poly->CenterSpot.Y;
}

void DPolyobjInterpolation::Interpolate(double fraction)
{
	bool changed = false;
	for (unsigned i = 0; i < poly->Vertices.Size(); i++)
	{
		DVector2& p = poly->Vertices[i]->p;
		bakverts[i * 2] = p.X;
		bakverts[i * 2 + 1] = p.Y;
		if (p.X != oldverts[i * 2] || p.Y != oldverts[i * 2 + 1])
		{
			changed = true;
			p.X = Lerp(oldverts[i * 2], p.X, fraction);
			p.Y = Lerp(oldverts[i * 2 + 1], p.Y, fraction);
		}
	}
	if (refcount == 0 && !changed)
	{
		RemoveFromMap();
		return;
	}
	bakcx = poly->CenterSpot.X;
	bakcy = poly->CenterSpot.Y;
	poly->CenterSpot = { Lerp(oldcx, bakcx, fraction), Lerp(oldcy, bakcy, fraction) };
	poly->ClearSubsectorLinks();
}

void DPolyobjInterpolation::Restore()
{
	for (unsigned i = 0; i < poly->Vertices.Size(); i++)
	{
		poly->Vertices[i]->p = { bakverts[i * 2], bakverts[i * 2 + 1] };
	}
	poly->CenterSpot = { bakcx, bakcy };
	poly->ClearSubsectorLinks();
}

void DPolyobjInterpolation::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "poly", poly, (FPolyObj**)nullptr);
	::Serialize(arc, "oldverts", oldverts, (TArray<double>*)nullptr);
	::Serialize(arc, "oldcx", oldcx, (double*)nullptr);
	::Serialize(arc, "oldcy", oldcy, (double*)nullptr);
	if (!arc.isReading()) return;
	// Vertices the savegame does not match are taken from the map as they
	// stand: every frame indexes both arrays by the polyobject's vertices.
	if (poly != nullptr && oldverts.Size() != poly->Vertices.Size() * 2)
	{
		oldverts.Resize(poly->Vertices.Size() * 2);
		for (unsigned i = 0; i < poly->Vertices.Size(); i++)
		{
			oldverts[i * 2] = poly->Vertices[i]->p.X;
			oldverts[i * 2 + 1] = poly->Vertices[i]->p.Y;
		}
	}
	bakverts.Resize(oldverts.Size());
}

// The interpolations a moving plane carries.

void P_Start3dMidtexInterpolations(TArray<DInterpolation*>& list, sector_t* sector, bool ceiling)
{
	if (sector == nullptr || sector->e == nullptr) return;
	sectorextra_t::midtexAttachment& attachment = ceiling ? sector->e->Midtex.Ceiling : sector->e->Midtex.Floor;
	for (line_t* line : attachment.attachedLines)
	{
		for (side_t* side : line->sidedef)
		{
			if (side != nullptr) list.Push(side->SetInterpolation(side_t::mid));
		}
	}
}

void P_StartLinkedSectorInterpolations(TArray<DInterpolation*>& list, sector_t* sector, bool ceiling)
{
	if (sector->e == nullptr) return;
	for (const FLinkedSector& link : ceiling ? sector->e->CeilingLinks : sector->e->FloorLinks)
	{
		if (link.Type & LINK_FLOOR) list.Push(link.Sector->SetInterpolation(sector_t::FloorMove, false));
		if (link.Type & LINK_CEILING) list.Push(link.Sector->SetInterpolation(sector_t::CeilingMove, false));
	}
}

// Starting and stopping, for the movers.

DInterpolation* sector_t::SetInterpolation(int position, bool attach)
{
	if (position < 0 || position > 3) return nullptr;
	DInterpolation*& slot = interpolations[position];
	if (GC::ReadBarrier(slot) == nullptr)
	{
		switch (position)
		{
		case CeilingMove: slot = DSectorPlaneInterpolation::Make(this, true, attach); break;
		case FloorMove: slot = DSectorPlaneInterpolation::Make(this, false, attach); break;
		case CeilingScroll: slot = DSectorScrollInterpolation::Make(this, true); break;
		default: slot = DSectorScrollInterpolation::Make(this, false); break;
		}
		GC::WriteBarrier(slot);
	}
	slot->AddRef();
	return slot;
}

DInterpolation* side_t::SetInterpolation(int position)
{
	if (position < 0 || position > 2) return nullptr;
	DInterpolation*& slot = textures[position].interpolation;
	if (GC::ReadBarrier(slot) == nullptr)
	{
		slot = DWallScrollInterpolation::Make(this, position);
		GC::WriteBarrier(slot);
	}
	slot->AddRef();
	return slot;
}

void side_t::StopInterpolation(int position)
{
	if (position < 0 || position > 2) return;
	if (GC::ReadBarrier(textures[position].interpolation) != nullptr) textures[position].interpolation->DelRef();
}

DInterpolation* FPolyObj::SetInterpolation()
{
	if (GC::ReadBarrier(interpolation) == nullptr)
	{
		interpolation = DPolyobjInterpolation::Make(this);
		GC::WriteBarrier(interpolation);
	}
	interpolation->AddRef();
	return interpolation;
}

void FPolyObj::StopInterpolation()
{
	if (GC::ReadBarrier(interpolation) != nullptr) interpolation->DelRef();
}
