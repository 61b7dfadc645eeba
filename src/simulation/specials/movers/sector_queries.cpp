// The neighbour searches, model sectors and busy planes of the movers.

#include "simulation/specials/movers/sector_queries.h"

#include <cfloat>

#include "objects/serializer.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/specials/movers/sector_effect.h"
#include "textures/textures.h"

namespace
{

constexpr double FarAbove = FLT_MAX;
constexpr double FarBelow = -FLT_MAX;
// Plane flag: the plane may not move.
constexpr int PLANEF_BLOCKED = 2;
constexpr uint32_t COMPATF_SHORTTEX = 0x1;

// The sector across a two-sided line; null for a one-sided line or one
// with this sector on both sides.
sector_t* Neighbour(const line_t* line, const sector_t* sector)
{
	if (!(line->flags & ML_TWOSIDED)) return nullptr;
	if (line->frontsector != sector) return line->frontsector;
	return line->backsector != sector ? line->backsector : nullptr;
}

double FloorAt(const sector_t* sector, const vertex_t* v)
{
	return sector->floorplane.ZatPoint(v->fX(), v->fY());
}

double CeilingAt(const sector_t* sector, const vertex_t* v)
{
	return sector->ceilingplane.ZatPoint(v->fX(), v->fY());
}

// Walks every neighbour at each vertex of each line, first vertex first.
template <class Visit>
void EachNeighbourVertex(const sector_t* sector, Visit visit)
{
	for (int i = 0; i < sector->LinesCount; i++)
	{
		const line_t* line = sector->Lines[i];
		sector_t* other = Neighbour(line, sector);
		if (other == nullptr) continue;
		visit(other, line->v1);
		visit(other, line->v2);
	}
}

}

// The highest or lowest neighbour plane of one kind at any vertex, the
// vertex where it is; the own plane's height when the sector has no lines.
template <bool Ceiling, bool Higher>
static double FindExtremeSurrounding(const sector_t* self, vertex_t** v)
{
	if (self->LinesCount == 0) return self->GetPlaneTexZ(Ceiling ? sector_t::ceiling : sector_t::floor);
	vertex_t* spot = self->Lines[0]->v1;
	double best = Higher ? FarBelow : FarAbove;
	EachNeighbourVertex(self, [&](sector_t* other, vertex_t* vertex) {
		const double o = Ceiling ? CeilingAt(other, vertex) : FloorAt(other, vertex);
		if (Higher ? o > best : o < best)
		{
			best = o;
			spot = vertex;
		}
	});
	if (v != nullptr) *v = spot;
	return best;
}

// Unlike the other searches, the lowest floor starts from the own floor at
// the first vertex and counts only neighbours below the own floor there.
double sector_t::FindLowestFloorSurrounding(vertex_t** v) const
{
	if (LinesCount == 0) return GetPlaneTexZ(floor);
	vertex_t* spot = Lines[0]->v1;
	double best = FloorAt(this, spot);
	EachNeighbourVertex(this, [&](sector_t* other, vertex_t* vertex) {
		const double o = FloorAt(other, vertex);
		if (o < best && o < FloorAt(this, vertex))
		{
			best = o;
			spot = vertex;
		}
	});
	if (v != nullptr) *v = spot;
	return best;
}

double sector_t::FindHighestFloorSurrounding(vertex_t** v) const
{
	return FindExtremeSurrounding<false, true>(this, v);
}

double sector_t::FindLowestCeilingSurrounding(vertex_t** v) const
{
	return FindExtremeSurrounding<true, false>(this, v);
}

double sector_t::FindHighestCeilingSurrounding(vertex_t** v) const
{
	return FindExtremeSurrounding<true, true>(this, v);
}

// The next neighbour plane beyond the own one in one direction, skipping the
// neighbours linked to this plane; the own height at the first vertex when
// there is none.
template <bool Ceiling, bool Higher>
static double FindNextPlane(const sector_t* self, vertex_t** v)
{
	const int which = Ceiling ? sector_t::ceiling : sector_t::floor;
	if (self->LinesCount == 0) return self->GetPlaneTexZ(which);
	const auto own = [&](const sector_t* s, const vertex_t* vertex) {
		return Ceiling ? CeilingAt(s, vertex) : FloorAt(s, vertex);
	};
	vertex_t* spot = self->Lines[0]->v1;
	double best = own(self, spot);
	double smallest = FarAbove;
	EachNeighbourVertex(self, [&](sector_t* other, vertex_t* vertex) {
		if (self->IsLinked(other, Ceiling)) return;
		const double o = own(other, vertex);
		const double mine = own(self, vertex);
		const double difference = Higher ? o - mine : mine - o;
		if ((Higher ? o > mine : o < mine) && difference < smallest)
		{
			smallest = difference;
			best = o;
			spot = vertex;
		}
	});
	if (v != nullptr) *v = spot;
	return best;
}

double sector_t::FindNextHighestFloor(vertex_t** v) const
{
	return FindNextPlane<false, true>(this, v);
}

double sector_t::FindNextLowestFloor(vertex_t** v) const
{
	return FindNextPlane<false, false>(this, v);
}

double sector_t::FindNextHighestCeiling(vertex_t** v) const
{
	return FindNextPlane<true, true>(this, v);
}

double sector_t::FindNextLowestCeiling(vertex_t** v) const
{
	return FindNextPlane<true, false>(this, v);
}

double sector_t::FindHighestFloorPoint(vertex_t** v) const
{
	if (!floorplane.isSlope())
	{
		if (v != nullptr)
		{
			if (LinesCount > 0) *v = Lines[0]->v1;
			else if (Level != nullptr && Level->vertexes.Size() > 0) *v = &Level->vertexes[0];
		}
		return -floorplane.D;
	}
	double best = FarBelow;
	vertex_t* spot = nullptr;
	for (int i = 0; i < LinesCount; i++)
	{
		for (vertex_t* vertex : { Lines[i]->v1, Lines[i]->v2 })
		{
			const double height = FloorAt(this, vertex);
			if (height > best)
			{
				best = height;
				spot = vertex;
			}
		}
	}
	if (v != nullptr && spot != nullptr) *v = spot;
	return best;
}

double sector_t::FindLowestCeilingPoint(vertex_t** v) const
{
	if (!ceilingplane.isSlope())
	{
		if (v != nullptr)
		{
			if (LinesCount > 0) *v = Lines[0]->v1;
			else if (Level != nullptr && Level->vertexes.Size() > 0) *v = &Level->vertexes[0];
		}
		return ceilingplane.D;
	}
	double best = FarAbove;
	vertex_t* spot = nullptr;
	for (int i = 0; i < LinesCount; i++)
	{
		for (vertex_t* vertex : { Lines[i]->v1, Lines[i]->v2 })
		{
			const double height = CeilingAt(this, vertex);
			if (height < best)
			{
				best = height;
				spot = vertex;
			}
		}
	}
	if (v != nullptr && spot != nullptr) *v = spot;
	return best;
}

// The smallest display height of the part's textures around the sector.
static double FindShortestAround(const sector_t* sector, int part)
{
	const bool nullCounts = sector->Level != nullptr && (sector->Level->i_compatflags & COMPATF_SHORTTEX);
	double shortest = FarAbove;
	for (int i = 0; i < sector->LinesCount; i++)
	{
		const line_t* line = sector->Lines[i];
		if (!(line->flags & ML_TWOSIDED)) continue;
		for (const side_t* side : line->sidedef)
		{
			if (side == nullptr) continue;
			const FTextureID id = side->textures[part].texture;
			if (!id.isValid() && !(nullCounts && id.GetIndex() == 0)) continue;
			const FGameTexture* texture = TexMan.GetGameTexture(id);
			if (texture != nullptr && texture->GetDisplayHeight() < shortest) shortest = texture->GetDisplayHeight();
		}
	}
	if (shortest < FarAbove) return shortest;
	const FGameTexture* first = TexMan.GetGameTexture(FTextureID(0));
	return first != nullptr ? first->GetDisplayHeight() : 0;
}

double sector_t::FindShortestTextureAround() const
{
	return FindShortestAround(this, side_t::bottom);
}

double sector_t::FindShortestUpperAround() const
{
	return FindShortestAround(this, side_t::top);
}

// The first neighbour whose plane meets height exactly at a vertex of the
// connecting line.
template <bool Ceiling>
static sector_t* FindModelSector(const sector_t* self, double height)
{
	for (int i = 0; i < self->LinesCount; i++)
	{
		const line_t* line = self->Lines[i];
		sector_t* other = Neighbour(line, self);
		if (other == nullptr) continue;
		for (const vertex_t* vertex : { line->v1, line->v2 })
		{
			const double at = Ceiling ? CeilingAt(other, vertex) : FloorAt(other, vertex);
			if (at == height) return other;
		}
	}
	return nullptr;
}

sector_t* sector_t::FindModelFloorSector(double height) const
{
	return FindModelSector<false>(this, height);
}

sector_t* sector_t::FindModelCeilingSector(double height) const
{
	return FindModelSector<true>(this, height);
}

int sector_t::FindMinSurroundingLight(int max) const
{
	int least = max;
	for (int i = 0; i < LinesCount; i++)
	{
		const sector_t* other = Neighbour(Lines[i], this);
		if (other != nullptr && other->lightlevel < least) least = other->lightlevel;
	}
	return least;
}

void SerializeSpecial(FSerializer& arc, const char* key, secspecial_t& special)
{
	if (!arc.BeginObject(key)) return;
	::Serialize(arc, "special", special.special, nullptr);
	::Serialize(arc, "damageamount", special.damageamount, nullptr);
	::Serialize(arc, "damagetype", special.damagetype, nullptr);
	int interval = special.damageinterval, leak = special.leakydamage;
	::Serialize(arc, "damageinterval", interval, nullptr);
	::Serialize(arc, "leakydamage", leak, nullptr);
	special.damageinterval = int16_t(interval);
	special.leakydamage = int16_t(leak);
	::Serialize(arc, "flags", special.Flags, nullptr);
	arc.EndObject();
}

sector_t* P_NextSpecialSector(sector_t* sector, int special, const sector_t* exclude)
{
	for (int i = 0; i < sector->LinesCount; i++)
	{
		sector_t* other = Neighbour(sector->Lines[i], sector);
		if (other != nullptr && other != exclude && other->special == special) return other;
	}
	return nullptr;
}

sector_t* P_NextSpecialSectorVC(sector_t* sector, int special)
{
	for (int i = 0; i < sector->LinesCount; i++)
	{
		sector_t* other = Neighbour(sector->Lines[i], sector);
		if (other != nullptr && other->validcount != validcount && other->special == special) return other;
	}
	return nullptr;
}

bool PlaneMoving(sector_t* sector, int pos)
{
	DThinker*& slot = pos == sector_t::floor ? sector->floordata : sector->ceilingdata;
	if (LiveSlot(slot) != nullptr) return true;
	return (sector->planes[pos].Flags & PLANEF_BLOCKED) != 0;
}

void AdjustFloorClip(sector_t* sector)
{
	for (auto* node = static_cast<msecnode_t*>(sector->touching_thinglist); node != nullptr; node = node->thingnext)
	{
		AActor* thing = node->thing;
		if (thing != nullptr && (thing->flags2 & MF2_FLOORCLIP)) thing->AdjustFloorClip();
	}
}

void MarkVertexHeightsDirty(sector_t* sector)
{
	sector->MarkVerticesDirty();
}

void sector_t::GetSpecial(secspecial_t* record) const
{
	record->special = special;
	record->damageamount = damageamount;
	record->damagetype = damagetype;
	record->damageinterval = damageinterval;
	record->leakydamage = leakydamage;
	record->Flags = Flags & SECF_SPECIALFLAGS;
}

void sector_t::SetSpecial(const secspecial_t* record)
{
	special = record->special;
	damageamount = record->damageamount;
	damagetype = record->damagetype;
	damageinterval = record->damageinterval;
	leakydamage = record->leakydamage;
	Flags = (Flags & ~SECF_SPECIALFLAGS) | (record->Flags & SECF_SPECIALFLAGS);
}

void sector_t::TransferSpecial(const sector_t* model)
{
	secspecial_t record;
	model->GetSpecial(&record);
	SetSpecial(&record);
}
