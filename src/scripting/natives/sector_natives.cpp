// The script methods of sectors that read and change the sector record
// itself: plane placement, light, colours, portals, tags, sound
// environments, 3D floors and attached sectors; the plane equation's
// methods; and the texture of a 3D floor's surface.

#include <algorithm>

#include "common/audio/sound/reverb.h"
#include "level/level_locals.h"
#include "scripting/natives/native_adapter.h"
#include "scripting/vm/errors.h"
#include "simulation/movement/world_links.h"
#include "simulation/specials/movers/sector_queries.h"

namespace sectornatives
{

// Only the floor (0) and ceiling (1) exist; any other index would reach
// past the sector's two planes.
int Plane(int pos)
{
	if (unsigned(pos) > 1)
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "pos must be either 0 or 1");
	}
	return pos;
}

sector_t::splane& PlaneOf(sector_t* self, int pos)
{
	return self->planes[Plane(pos)];
}

// The plane's portal, or an empty one when the index leads nowhere.
const FSectorPortal& PortalOf(const sector_t* self, int pos)
{
	static const FSectorPortal none;
	const FSectorPortal* portal = SectorPortal(self, Plane(pos));
	return portal != nullptr ? *portal : none;
}

int16_t ClampLight(int level)
{
	return int16_t(std::clamp(level, -32768, 32767));
}

// Sides of the sector's lines get the flag that makes their parts read
// their own colours; the side facing this sector is the one changed.
void MarkSidesColored(sector_t* self)
{
	for (int i = 0; i < self->LinesCount; i++)
	{
		line_t* line = self->Lines[i];
		const int side = line->frontsector == self ? 0 : line->backsector == self ? 1 : -1;
		if (side >= 0 && line->sidedef[side] != nullptr)
		{
			line->sidedef[side]->Flags |= 0x100;
		}
	}
}

int CountTags(sector_t* self)
{
	return self->Level != nullptr ? self->Level->tagManager.CountSectorTags(self) : 0;
}

int GetTag(sector_t* self, int index)
{
	return self->Level != nullptr ? self->Level->tagManager.GetSectorTag(self, index) : 0;
}

void SetPlaneTexZ(sector_t* self, int pos, double z)
{
	self->SetPlaneTexZ(Plane(pos), z, true);
}

double GetPlaneTexZ(sector_t* self, int pos)
{
	return self->GetPlaneTexZ(Plane(pos));
}

void SetZoneEnvironment(sector_t* self, ReverbContainer* environment)
{
	FLevelLocals* level = self->Level;
	if (level != nullptr && self->ZoneNumber < level->Zones.Size())
	{
		level->Zones[self->ZoneNumber].Environment = environment;
	}
}

void SetEnvironmentID(sector_t* self, int id)
{
	SetZoneEnvironment(self, S_FindEnvironment(id));
}

void SetEnvironment(sector_t* self, FString name)
{
	SetZoneEnvironment(self, S_FindEnvironment(name.GetChars()));
}

void SetXOffset(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.xOffs = value; }
void AddXOffset(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.xOffs += value; }
double GetXOffset(sector_t* self, int pos) { return PlaneOf(self, pos).xform.xOffs; }
void SetYOffset(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.yOffs = value; }
void AddYOffset(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.yOffs += value; }

double GetYOffset(sector_t* self, int pos, bool addBase)
{
	const FTransform& xform = PlaneOf(self, pos).xform;
	return addBase ? xform.yOffs + xform.baseyOffs : xform.yOffs;
}

void SetXScale(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.xScale = value; }
double GetXScale(sector_t* self, int pos) { return PlaneOf(self, pos).xform.xScale; }
void SetYScale(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.yScale = value; }
double GetYScale(sector_t* self, int pos) { return PlaneOf(self, pos).xform.yScale; }
void SetAngle(sector_t* self, int pos, double value) { PlaneOf(self, pos).xform.Angle = value; }

double GetAngle(sector_t* self, int pos, bool addBase)
{
	const FTransform& xform = PlaneOf(self, pos).xform;
	return addBase ? xform.Angle + xform.baseAngle : xform.Angle;
}

void SetBase(sector_t* self, int pos, double yOffset, double angle)
{
	FTransform& xform = PlaneOf(self, pos).xform;
	xform.baseyOffs = yOffset;
	xform.baseAngle = angle;
}

void SetAlpha(sector_t* self, int pos, double value) { PlaneOf(self, pos).alpha = value; }
double GetAlpha(sector_t* self, int pos) { return PlaneOf(self, pos).alpha; }

void ChangeFlags(sector_t* self, int pos, int clear, int set)
{
	sector_t::splane& plane = PlaneOf(self, pos);
	plane.Flags = (plane.Flags & ~clear) | set;
}

int GetFlags(sector_t* self, int pos) { return PlaneOf(self, pos).Flags; }

// The flags that say how the plane shows, without those of its portal's
// blocking and of lighting.
int GetVisFlags(sector_t* self, int pos) { return PlaneOf(self, pos).Flags & ~0x132; }

void SetPlaneLight(sector_t* self, int pos, int light) { PlaneOf(self, pos).Light = light; }
int GetPlaneLight(sector_t* self, int pos) { return PlaneOf(self, pos).Light; }

void SetTexture(sector_t* self, int pos, FTextureID texture, bool adjustClip)
{
	sector_t::splane& plane = PlaneOf(self, pos);
	const FTextureID old = plane.Texture;
	plane.Texture = texture;
	// Actors standing on a new flat take its floor clip (deep water and
	// the like); the ceiling clips nothing.
	if (pos == sector_t::floor && adjustClip && old != texture)
	{
		AdjustFloorClip(self);
	}
}

FTextureID GetTexture(sector_t* self, int pos) { return PlaneOf(self, pos).Texture; }
void SetGlowColor(sector_t* self, int pos, int color) { PlaneOf(self, pos).GlowColor = uint32_t(color); }
int GetGlowColor(sector_t* self, int pos) { return int(PlaneOf(self, pos).GlowColor); }
void SetGlowHeight(sector_t* self, int pos, double height) { PlaneOf(self, pos).GlowHeight = float(height); }
double GetGlowHeight(sector_t* self, int pos) { return PlaneOf(self, pos).GlowHeight; }

// The portal's own blocking bits of the plane that must be clear, with the
// bit that makes the portal passable at all.
bool PortalBlocks(sector_t* self, int pos, int mask)
{
	return (PlaneOf(self, pos).Flags & mask) != 0x100;
}

bool PortalBlocksView(sector_t* self, int pos)
{
	return PortalOf(self, pos).mType == SectorPortalType::Linked && (self->planes[pos].Flags & (0x08 | 0x40 | 0x80)) != 0;
}

bool PortalBlocksSight(sector_t* self, int pos) { return PortalBlocks(self, pos, 0x1D8); }
bool PortalBlocksMovement(sector_t* self, int pos) { return PortalBlocks(self, pos, 0x1D0); }
bool PortalBlocksSound(sector_t* self, int pos) { return PortalBlocks(self, pos, 0x1E0); }
bool PortalIsLinked(sector_t* self, int pos) { return PortalOf(self, pos).mType == SectorPortalType::Linked; }
void ClearPortal(sector_t* self, int pos) { self->ClearPortal(Plane(pos)); }
double GetPortalPlaneZ(sector_t* self, int pos) { return PortalOf(self, pos).mPlaneZ; }
int GetPortalType(sector_t* self, int pos) { return PortalOf(self, pos).mType; }

int GetOppositePortalGroup(sector_t* self, int pos)
{
	const sector_t* destination = PortalOf(self, pos).mDestination;
	return destination != nullptr ? destination->PortalGroup : 0;
}

double CenterFloor(sector_t* self) { return self->floorplane.ZatPoint(self->centerspot.X, self->centerspot.Y); }
double CenterCeiling(sector_t* self) { return self->ceilingplane.ZatPoint(self->centerspot.X, self->centerspot.Y); }

sector_t* GetHeightSec(sector_t* self)
{
	return (self->MoreFlags & SECMF_IGNOREHEIGHTSEC) ? nullptr : self->heightsec;
}

void SetLightLevel(sector_t* self, int level) { self->lightlevel = ClampLight(level); }
void ChangeLightLevel(sector_t* self, int delta) { self->lightlevel = ClampLight(int(int64_t(self->lightlevel) + delta)); }
int GetLightLevel(sector_t* self) { return self->lightlevel; }
void SetPlaneReflectivity(sector_t* self, int pos, double value) { self->reflect[Plane(pos)] = float(value); }
double GetPlaneReflectivity(sector_t* self, int pos) { return self->reflect[Plane(pos)]; }

void SetSpecialColor(sector_t* self, int slot, int color)
{
	if (unsigned(slot) > 4) return;
	self->SpecialColors[slot] = uint32_t(color) | 0xFF000000u;
	if ((slot == 2 || slot == 3) && (uint32_t(color) & 0xFFFFFF) != 0xFFFFFF)
	{
		MarkSidesColored(self);
	}
}

void SetAdditiveColor(sector_t* self, int slot, int color)
{
	if (unsigned(slot) > 4) return;
	self->AdditiveColors[slot] = (uint32_t(color) & 0xFFFFFF) | 0xFF000000u;
	// Only the upper wall colour reaches the sides' parts.
	if (slot == 2 && (uint32_t(color) & 0xFFFFFF) != 0xFFFFFF)
	{
		MarkSidesColored(self);
	}
}

void SetColorization(sector_t* self, int pos, FName name)
{
	if (unsigned(pos) > 1) return;
	const TextureManipulation* found = TexMan.GetTextureManipulation(name);
	self->planes[pos].TextureFx = found != nullptr ? *found : TextureManipulation();
}

F3DFloor* Get3DFloor(sector_t* self, int index)
{
	if (self->e == nullptr || unsigned(index) >= self->e->extraFloors.Size()) return nullptr;
	return self->e->extraFloors[unsigned(index)];
}

int Get3DFloorCount(sector_t* self) { return self->e != nullptr ? int(self->e->extraFloors.Size()) : 0; }

sector_t* GetAttached(sector_t* self, int index)
{
	if (self->e == nullptr || unsigned(index) >= self->e->attachedSectors.Size()) return nullptr;
	return self->e->attachedSectors[unsigned(index)];
}

int GetAttachedCount(sector_t* self) { return self->e != nullptr ? int(self->e->attachedSectors.Size()) : 0; }

bool PlaneIsSlope(secplane_t* self) { return self->isSlope(); }

int PointOnSide(secplane_t* self, double x, double y, double z)
{
	const double d = self->D + self->normal.X * x + self->normal.Y * y + self->normal.Z * z;
	return d < -1 / 65536. ? -1 : d > 1 / 65536. ? 1 : 0;
}

double ZatPoint(secplane_t* self, double x, double y) { return self->ZatPoint(x, y); }

double ZatPointDist(secplane_t* self, double x, double y, double dist)
{
	return self->negiC * (dist + self->normal.X * x + self->normal.Y * y);
}

bool PlaneIsEqual(secplane_t* self, secplane_t* other)
{
	// A null plane equals nothing rather than stopping the script.
	return other != nullptr && self->normal.X == other->normal.X && self->normal.Y == other->normal.Y &&
		self->normal.Z == other->normal.Z && self->D == other->D;
}

void ChangeHeight(secplane_t* self, double delta) { self->D -= delta * self->normal.Z; }
double GetChangedHeight(secplane_t* self, double delta) { return self->D - delta * self->normal.Z; }

double HeightDiff(secplane_t* self, double oldd, double newd)
{
	// Scripts leave the second distance at 1e37 to mean the plane's own.
	return ((newd == 1e37 ? self->D : newd) - oldd) * self->negiC;
}

double PointToDist(secplane_t* self, double x, double y, double z)
{
	return -(self->normal.X * x + self->normal.Y * y + self->normal.Z * z);
}

FTextureID Get3DFloorTexture(F3DFloor* self, int pos)
{
	const FTextureID* texture = pos == 0 ? self->top.texture : self->bottom.texture;
	return texture != nullptr ? *texture : FTextureID();
}

}

VELMOR_NATIVE_METHOD(_Sector, CountTags, sectornatives::CountTags)
VELMOR_NATIVE_METHOD(_Sector, GetTag, sectornatives::GetTag)
VELMOR_NATIVE_METHOD(_Sector, SetPlaneTexZ, sectornatives::SetPlaneTexZ)
VELMOR_NATIVE_METHOD(_Sector, GetPlaneTexZ, sectornatives::GetPlaneTexZ)
VELMOR_NATIVE_METHOD(_Sector, SetEnvironmentID, sectornatives::SetEnvironmentID)
VELMOR_NATIVE_METHOD(_Sector, SetEnvironment, sectornatives::SetEnvironment)
VELMOR_NATIVE_METHOD(_Sector, SetXOffset, sectornatives::SetXOffset)
VELMOR_NATIVE_METHOD(_Sector, AddXOffset, sectornatives::AddXOffset)
VELMOR_NATIVE_METHOD(_Sector, GetXOffset, sectornatives::GetXOffset)
VELMOR_NATIVE_METHOD(_Sector, SetYOffset, sectornatives::SetYOffset)
VELMOR_NATIVE_METHOD(_Sector, AddYOffset, sectornatives::AddYOffset)
VELMOR_NATIVE_METHOD(_Sector, GetYOffset, sectornatives::GetYOffset)
VELMOR_NATIVE_METHOD(_Sector, SetXScale, sectornatives::SetXScale)
VELMOR_NATIVE_METHOD(_Sector, GetXScale, sectornatives::GetXScale)
VELMOR_NATIVE_METHOD(_Sector, SetYScale, sectornatives::SetYScale)
VELMOR_NATIVE_METHOD(_Sector, GetYScale, sectornatives::GetYScale)
VELMOR_NATIVE_METHOD(_Sector, SetAngle, sectornatives::SetAngle)
VELMOR_NATIVE_METHOD(_Sector, GetAngle, sectornatives::GetAngle)
VELMOR_NATIVE_METHOD(_Sector, SetBase, sectornatives::SetBase)
VELMOR_NATIVE_METHOD(_Sector, SetAlpha, sectornatives::SetAlpha)
VELMOR_NATIVE_METHOD(_Sector, GetAlpha, sectornatives::GetAlpha)
VELMOR_NATIVE_METHOD(_Sector, ChangeFlags, sectornatives::ChangeFlags)
VELMOR_NATIVE_METHOD(_Sector, GetFlags, sectornatives::GetFlags)
VELMOR_NATIVE_METHOD(_Sector, GetVisFlags, sectornatives::GetVisFlags)
VELMOR_NATIVE_METHOD(_Sector, SetPlaneLight, sectornatives::SetPlaneLight)
VELMOR_NATIVE_METHOD(_Sector, GetPlaneLight, sectornatives::GetPlaneLight)
VELMOR_NATIVE_METHOD(_Sector, SetTexture, sectornatives::SetTexture)
VELMOR_NATIVE_METHOD(_Sector, GetTexture, sectornatives::GetTexture)
VELMOR_NATIVE_METHOD(_Sector, SetGlowColor, sectornatives::SetGlowColor)
VELMOR_NATIVE_METHOD(_Sector, GetGlowColor, sectornatives::GetGlowColor)
VELMOR_NATIVE_METHOD(_Sector, SetGlowHeight, sectornatives::SetGlowHeight)
VELMOR_NATIVE_METHOD(_Sector, GetGlowHeight, sectornatives::GetGlowHeight)
VELMOR_NATIVE_METHOD(_Sector, PortalBlocksView, sectornatives::PortalBlocksView)
VELMOR_NATIVE_METHOD(_Sector, PortalBlocksSight, sectornatives::PortalBlocksSight)
VELMOR_NATIVE_METHOD(_Sector, PortalBlocksMovement, sectornatives::PortalBlocksMovement)
VELMOR_NATIVE_METHOD(_Sector, PortalBlocksSound, sectornatives::PortalBlocksSound)
VELMOR_NATIVE_METHOD(_Sector, PortalIsLinked, sectornatives::PortalIsLinked)
VELMOR_NATIVE_METHOD(_Sector, ClearPortal, sectornatives::ClearPortal)
VELMOR_NATIVE_METHOD(_Sector, GetPortalPlaneZ, sectornatives::GetPortalPlaneZ)
VELMOR_NATIVE_METHOD(_Sector, GetPortalType, sectornatives::GetPortalType)
VELMOR_NATIVE_METHOD(_Sector, GetOppositePortalGroup, sectornatives::GetOppositePortalGroup)
VELMOR_NATIVE_METHOD(_Sector, CenterFloor, sectornatives::CenterFloor)
VELMOR_NATIVE_METHOD(_Sector, CenterCeiling, sectornatives::CenterCeiling)
VELMOR_NATIVE_METHOD(_Sector, GetHeightSec, sectornatives::GetHeightSec)
VELMOR_NATIVE_METHOD(_Sector, SetLightLevel, sectornatives::SetLightLevel)
VELMOR_NATIVE_METHOD(_Sector, ChangeLightLevel, sectornatives::ChangeLightLevel)
VELMOR_NATIVE_METHOD(_Sector, GetLightLevel, sectornatives::GetLightLevel)
VELMOR_NATIVE_METHOD(_Sector, SetPlaneReflectivity, sectornatives::SetPlaneReflectivity)
VELMOR_NATIVE_METHOD(_Sector, GetPlaneReflectivity, sectornatives::GetPlaneReflectivity)
VELMOR_NATIVE_METHOD(_Sector, SetSpecialColor, sectornatives::SetSpecialColor)
VELMOR_NATIVE_METHOD(_Sector, SetAdditiveColor, sectornatives::SetAdditiveColor)
VELMOR_NATIVE_METHOD(_Sector, SetColorization, sectornatives::SetColorization)
VELMOR_NATIVE_METHOD(_Sector, Get3DFloor, sectornatives::Get3DFloor)
VELMOR_NATIVE_METHOD(_Sector, Get3DFloorCount, sectornatives::Get3DFloorCount)
VELMOR_NATIVE_METHOD(_Sector, GetAttached, sectornatives::GetAttached)
VELMOR_NATIVE_METHOD(_Sector, GetAttachedCount, sectornatives::GetAttachedCount)

VELMOR_NATIVE_METHOD(_Secplane, isSlope, sectornatives::PlaneIsSlope)
VELMOR_NATIVE_METHOD(_Secplane, PointOnSide, sectornatives::PointOnSide)
VELMOR_NATIVE_METHOD(_Secplane, ZatPoint, sectornatives::ZatPoint)
VELMOR_NATIVE_METHOD(_Secplane, ZatPointDist, sectornatives::ZatPointDist)
VELMOR_NATIVE_METHOD(_Secplane, isEqual, sectornatives::PlaneIsEqual)
VELMOR_NATIVE_METHOD(_Secplane, ChangeHeight, sectornatives::ChangeHeight)
VELMOR_NATIVE_METHOD(_Secplane, GetChangedHeight, sectornatives::GetChangedHeight)
VELMOR_NATIVE_METHOD(_Secplane, HeightDiff, sectornatives::HeightDiff)
VELMOR_NATIVE_METHOD(_Secplane, PointToDist, sectornatives::PointToDist)

VELMOR_NATIVE_METHOD(_F3DFloor, GetTexture, sectornatives::Get3DFloorTexture)
