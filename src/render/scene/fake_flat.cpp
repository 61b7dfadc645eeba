#include "render/scene/fake_flat.h"

#include <cstring>
#include <mutex>

#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "textures/palette.h"
#include "utility/memory_arena.h"

namespace
{

// Index-buffer slots of a sector's vertex sets.
enum
{
	FloorVertices = 0,
	CeilingVertices = 1,
	FakeFloorVertices = 2,
	FakeCeilingVertices = 3,
};

// The frame's copies: one pointer per sector number, allocated with the
// copies from one arena and freed all at once.
struct FakeFlatStore
{
	FMemArena arena{ 16320 };
	sector_t** copies = nullptr;
	unsigned count = 0;
	std::mutex lock;
};

FakeFlatStore& Store()
{
	static FakeFlatStore store;
	return store;
}

void NegatePlane(secplane_t& plane)
{
	plane.normal.X = -plane.normal.X;
	plane.normal.Y = -plane.normal.Y;
	plane.normal.Z = -plane.normal.Z;
	plane.D = -plane.D;
	plane.negiC = -plane.negiC;
}

secplane_t Negated(const secplane_t& plane)
{
	secplane_t result = plane;
	NegatePlane(result);
	return result;
}

bool SameNormal(const DVector3& a, const DVector3& b)
{
	return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

bool OppositeNormal(const DVector3& a, const DVector3& b)
{
	return a.X == -b.X && a.Y == -b.Y && a.Z == -b.Z;
}

// Copies plane into dest when it does not pass beyond the opposite plane
// (or when their slopes differ, which clipping could not express).
bool CopyPlaneIfValid(const secplane_t& plane, secplane_t* dest, const secplane_t* opposite)
{
	bool copy;
	if (!SameNormal(plane.normal, dest->normal))
	{
		copy = true;
	}
	else if (!OppositeNormal(opposite->normal, dest->normal))
	{
		copy = plane.D < dest->D;
	}
	else
	{
		copy = plane.D < dest->D && plane.D > -opposite->D;
	}
	if (copy)
	{
		*dest = plane;
	}
	return copy;
}

bool HasUsableTransfer(const sector_t* sector)
{
	return !(sector->MoreFlags & SECMF_IGNOREHEIGHTSEC) && sector->heightsec != nullptr && sector->heightsec != sector;
}

void ClearPlanePortal(sector_t* sector, int plane)
{
	sector->Portals[plane] = 0;
	sector->portals[plane] = nullptr;
}

// The frame store's copy of the sector. Lookup, allocation, filling and
// recording happen under the lock, so another caller sees a copy only
// complete. The fill is a bytewise copy: the arena never runs destructors,
// and the copy's arrays alias the sector's, which nobody changes through it.
template<class Fill>
sector_t* RecordedCopy(sector_t* sector, Fill&& fill)
{
	FakeFlatStore& store = Store();
	std::lock_guard<std::mutex> guard(store.lock);
	const unsigned number = unsigned(sector->sectornum);
	if (store.copies != nullptr && number < store.count && store.copies[number] != nullptr)
	{
		return store.copies[number];
	}
	if (number >= store.count)
	{
		// Sized for the level at the first copy of the frame; a sector
		// outside that (none in a loaded level) grows the array.
		const unsigned levelCount = sector->Level != nullptr ? sector->Level->sectors.Size() : 0;
		unsigned count = store.count * 2 > levelCount ? store.count * 2 : levelCount;
		if (count <= number)
		{
			count = number + 1;
		}
		auto* copies = static_cast<sector_t**>(store.arena.Calloc(sizeof(sector_t*) * count));
		if (store.copies != nullptr)
		{
			std::memcpy(copies, store.copies, sizeof(sector_t*) * store.count);
		}
		store.copies = copies;
		store.count = count;
	}
	auto* copy = static_cast<sector_t*>(store.arena.Alloc(sizeof(sector_t)));
	std::memcpy(static_cast<void*>(copy), static_cast<const void*>(sector), sizeof(sector_t));
	sector_t* result = fill(copy);
	store.copies[number] = copy;
	return result;
}

sector_t* CachedCopy(const sector_t* sector)
{
	FakeFlatStore& store = Store();
	std::lock_guard<std::mutex> guard(store.lock);
	const unsigned number = unsigned(sector->sectornum);
	if (store.copies != nullptr && number < store.count)
	{
		return store.copies[number];
	}
	return nullptr;
}

sector_t* FillCeilingBelowFloor(sector_t* dest)
{
	dest->floorplane = Negated(dest->ceilingplane);
	dest->SetPlaneTexZ(sector_t::floor, dest->GetPlaneTexZ(sector_t::ceiling));
	ClearPlanePortal(dest, sector_t::floor);
	ClearPlanePortal(dest, sector_t::ceiling);
	return dest;
}

void CopyFakeColours(sector_t* dest, const sector_t* source)
{
	std::memcpy(dest->SpecialColors, source->SpecialColors, sizeof(dest->SpecialColors));
	dest->Colormap = source->Colormap;
}

void CopyFakeLight(sector_t* dest, const sector_t* source)
{
	dest->lightlevel = source->lightlevel;
	for (int plane : { sector_t::floor, sector_t::ceiling })
	{
		dest->planes[plane].Light = source->planes[plane].Light;
		dest->planes[plane].Flags = source->planes[plane].Flags;
	}
}

// The copy's planes, textures, colours and light as seen from the area.
sector_t* FillFromTransfer(sector_t* dest, sector_t* sector, area_t area)
{
	const sector_t* s = sector->heightsec;
	const bool clip = (sector->MoreFlags & SECMF_CLIPFAKEPLANES) != 0;
	const bool floorOnly = (s->MoreFlags & SECMF_FAKEFLOORONLY) != 0;
	const bool fakeLight = !(s->MoreFlags & SECMF_NOFAKELIGHT);
	if (area == area_above && floorOnly)
	{
		area = area_normal;
	}

	if (!clip)
	{
		dest->SetPlaneTexZ(sector_t::floor, s->GetPlaneTexZ(sector_t::floor));
		dest->floorplane = s->floorplane;
		dest->iboindex[FloorVertices] = sector->iboindex[FakeFloorVertices];
	}
	else if (CopyPlaneIfValid(s->floorplane, &dest->floorplane, &sector->ceilingplane))
	{
		dest->SetTexture(sector_t::floor, s->GetTexture(sector_t::floor));
		dest->SetPlaneTexZ(sector_t::floor, s->GetPlaneTexZ(sector_t::floor));
		dest->iboindex[FloorVertices] = sector->iboindex[FakeFloorVertices];
	}
	else if (floorOnly)
	{
		if (area != area_below)
		{
			return sector;
		}
		CopyFakeColours(dest, s);
		if (fakeLight)
		{
			CopyFakeLight(dest, s);
		}
		return dest;
	}

	if (!floorOnly)
	{
		if (!clip)
		{
			dest->ceilingplane = s->ceilingplane;
			dest->SetPlaneTexZ(sector_t::ceiling, s->GetPlaneTexZ(sector_t::ceiling));
			dest->iboindex[CeilingVertices] = sector->iboindex[FakeCeilingVertices];
		}
		else if (CopyPlaneIfValid(s->ceilingplane, &dest->ceilingplane, &sector->floorplane))
		{
			dest->SetTexture(sector_t::ceiling, s->GetTexture(sector_t::ceiling));
			dest->SetPlaneTexZ(sector_t::ceiling, s->GetPlaneTexZ(sector_t::ceiling));
			dest->iboindex[CeilingVertices] = sector->iboindex[FakeCeilingVertices];
		}
	}

	if (area == area_below)
	{
		CopyFakeColours(dest, s);
		dest->SetPlaneTexZ(sector_t::floor, sector->GetPlaneTexZ(sector_t::floor));
		dest->SetPlaneTexZ(sector_t::ceiling, s->GetPlaneTexZ(sector_t::floor));
		dest->floorplane = sector->floorplane;
		dest->ceilingplane = Negated(s->floorplane);
		dest->iboindex[FloorVertices] = sector->iboindex[FloorVertices];
		dest->iboindex[CeilingVertices] = sector->iboindex[FakeFloorVertices];
		ClearPlanePortal(dest, sector_t::ceiling);
		dest->SetTexture(sector_t::floor, clip ? sector->GetTexture(sector_t::floor) : s->GetTexture(sector_t::floor));
		dest->planes[sector_t::floor].xform = s->planes[sector_t::floor].xform;
		if (s->GetTexture(sector_t::ceiling) == skyflatnum)
		{
			dest->SetTexture(sector_t::ceiling, dest->GetTexture(sector_t::floor));
			dest->planes[sector_t::ceiling].xform = dest->planes[sector_t::floor].xform;
		}
		else
		{
			dest->SetTexture(sector_t::ceiling, clip ? s->GetTexture(sector_t::floor) : s->GetTexture(sector_t::ceiling));
			dest->planes[sector_t::ceiling].xform = s->planes[sector_t::ceiling].xform;
		}
		if (fakeLight)
		{
			CopyFakeLight(dest, s);
		}
	}
	else if (area == area_above)
	{
		CopyFakeColours(dest, s);
		dest->SetPlaneTexZ(sector_t::ceiling, sector->GetPlaneTexZ(sector_t::ceiling));
		dest->SetPlaneTexZ(sector_t::floor, s->GetPlaneTexZ(sector_t::ceiling));
		dest->ceilingplane = sector->ceilingplane;
		dest->floorplane = Negated(s->ceilingplane);
		dest->iboindex[FloorVertices] = sector->iboindex[FakeCeilingVertices];
		dest->iboindex[CeilingVertices] = sector->iboindex[CeilingVertices];
		ClearPlanePortal(dest, sector_t::floor);
		dest->SetTexture(sector_t::ceiling, clip ? sector->GetTexture(sector_t::ceiling) : s->GetTexture(sector_t::ceiling));
		dest->SetTexture(sector_t::floor, s->GetTexture(sector_t::ceiling));
		dest->planes[sector_t::ceiling].xform = dest->planes[sector_t::floor].xform = s->planes[sector_t::ceiling].xform;
		if (s->GetTexture(sector_t::floor) != skyflatnum)
		{
			dest->SetTexture(sector_t::floor, s->GetTexture(sector_t::floor));
			dest->planes[sector_t::floor].xform = s->planes[sector_t::floor].xform;
		}
		if (fakeLight)
		{
			CopyFakeLight(dest, s);
		}
	}
	return dest;
}

} // namespace

sector_t* hw_FakeFlat(sector_t* sector, area_t area, bool back, sector_t* copy)
{
	if (!HasUsableTransfer(sector))
	{
		if (!back || !(sector->MoreFlags & SECMF_OVERLAPPING))
		{
			return sector;
		}
		if (sector_t* cached = CachedCopy(sector))
		{
			return cached;
		}
		if (copy != nullptr)
		{
			*copy = *sector;
			return FillCeilingBelowFloor(copy);
		}
		return RecordedCopy(sector, [](sector_t* dest) { return FillCeilingBelowFloor(dest); });
	}
	if (sector_t* cached = CachedCopy(sector))
	{
		return cached;
	}
	if (copy != nullptr)
	{
		*copy = *sector;
		return FillFromTransfer(copy, sector, area);
	}
	return RecordedCopy(sector, [&](sector_t* dest) { return FillFromTransfer(dest, sector, area); });
}

void hw_ClearFakeFlat()
{
	FakeFlatStore& store = Store();
	std::lock_guard<std::mutex> guard(store.lock);
	store.arena.FreeAll();
	store.copies = nullptr;
	store.count = 0;
}
