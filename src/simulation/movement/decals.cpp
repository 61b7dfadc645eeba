#include "simulation/movement/decals.h"

#include <cmath>

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/trace.h"
#include "textures/palette.h"
#include "textures/texture_serializer.h"
#include "utility/printf.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DBaseDecal, false, true)

IMPLEMENT_POINTERS_START(DBaseDecal)
	IMPLEMENT_POINTER(WallNext)
	IMPLEMENT_POINTER(WallPrev)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DImpactDecal, false, false)

namespace
{

// A pass over impact decals stops at the first that is not one (the list
// may hold other thinkers a script moved there).
void DestroyOldestImpactDecals(FLevelLocals* level, int keep)
{
	while (level->ImpactDecalCount > keep)
	{
		DThinker* oldest = level->FirstThinker(STAT_AUTODECAL);
		if (oldest == nullptr) break;
		oldest->Destroy();
		level->ImpactDecalCount--;
	}
}

} // namespace

CUSTOM_CVAR(Int, cl_maxdecals, 1024, Archived | NoInitialCallback)
{
	if (self < 0)
	{
		self = 0;
		return;
	}
	if (Level != nullptr) DestroyOldestImpactDecals(Level, self);
}

namespace
{

// The other side of the side's line, null on a one-sided line.
side_t* NextWall(const side_t* wall)
{
	line_t* line = wall->linedef;
	if (line == nullptr) return nullptr;
	return line->sidedef[0] == wall ? line->sidedef[1] : line->sidedef[0];
}

bool IsFrontSide(const side_t* wall)
{
	return wall->linedef->sidedef[0] == wall;
}

vertex_t* LeftVertex(const side_t* wall)
{
	return IsFrontSide(wall) ? wall->linedef->v1 : wall->linedef->v2;
}

vertex_t* RightVertex(const side_t* wall)
{
	return IsFrontSide(wall) ? wall->linedef->v2 : wall->linedef->v1;
}

TVector2<double> WallDirection(const side_t* wall)
{
	const DVector2& delta = wall->linedef->delta;
	return IsFrontSide(wall) ? TVector2<double>(delta.X, delta.Y) : TVector2<double>(-delta.X, -delta.Y);
}

double WallLength(const side_t* wall)
{
	const DVector2& delta = wall->linedef->delta;
	return std::sqrt(delta.X * delta.X + delta.Y * delta.Y);
}

// The side's own sector and the one across its line (the own one on a
// one-sided line when otherOrOwn is set).
sector_t* OwnSector(const side_t* wall)
{
	return IsFrontSide(wall) ? wall->linedef->frontsector : wall->linedef->backsector;
}

sector_t* OtherSector(const side_t* wall)
{
	return IsFrontSide(wall) ? wall->linedef->backsector : wall->linedef->frontsector;
}

// Side flag: shots and blood leave no decals on the side.
constexpr uint16_t SideNoAutoDecals = 0x2;
// 3D-floor flags: the side's upper or lower texture draws the slab's sides.
constexpr uint32_t FloorUseUpperTexture = 0x20000;
constexpr uint32_t FloorUseLowerTexture = 0x40000;

FGameTexture* DecalTexture(FTextureID id)
{
	if (!id.isValid() || id.GetIndex() >= TexMan.NumTextures()) return nullptr;
	return TexMan.GetGameTexture(id);
}

// Makes, links and anchors a decal; null (with nothing left behind) when
// the wall will not hold it.
DBaseDecal* NewStuckDecal(FLevelLocals* level, bool impact, double z, side_t* wall, double x, double y, F3DFloor* ffloor)
{
	PClass* type = impact ? RUNTIME_CLASS(DImpactDecal) : RUNTIME_CLASS(DBaseDecal);
	auto* decal = static_cast<DBaseDecal*>(type->CreateNew());
	decal->Flags |= FlagJustSpawned;
	decal->Level = level;
	level->Thinkers.Link(decal, impact ? STAT_AUTODECAL : STAT_DECAL);
	decal->Construct(z);
	if (!decal->StickToWall(wall, x, y, ffloor).isValid())
	{
		decal->Destroy();
		return nullptr;
	}
	if (impact)
	{
		level->ImpactDecalCount++;
		static_cast<DImpactDecal*>(decal)->CheckMax();
	}
	return decal;
}

} // namespace

void DBaseDecal::Construct(double z)
{
	Z = z;
	RenderStyle = LegacyRenderStyles[STYLE_None];
	PicNum.SetInvalid();
}

void DBaseDecal::Construct(const AActor* basis)
{
	Z = basis->pos.Z;
	ScaleX = basis->Scale.X;
	ScaleY = basis->Scale.Y;
	Alpha = basis->Alpha;
	AlphaColor = basis->fillcolor;
	Translation = basis->Translation;
	PicNum = basis->picnum;
	RenderFlags = basis->renderflags;
	RenderStyle = basis->RenderStyle;
}

void DBaseDecal::Construct(const DBaseDecal* basis)
{
	LeftDistance = basis->LeftDistance;
	Z = basis->Z;
	ScaleX = basis->ScaleX;
	ScaleY = basis->ScaleY;
	Alpha = basis->Alpha;
	AlphaColor = basis->AlphaColor;
	Translation = basis->Translation;
	PicNum = basis->PicNum;
	RenderFlags = basis->RenderFlags;
	RenderStyle = basis->RenderStyle;
}

void DBaseDecal::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	DObject* prev = WallPrev.ForceGet();
	DObject* next = WallNext.ForceGet();
	::Serialize(arc, "wallprev", prev, nullptr);
	::Serialize(arc, "wallnext", next, nullptr);
	if (arc.isReading())
	{
		WallPrev = static_cast<DBaseDecal*>(prev);
		WallNext = static_cast<DBaseDecal*>(next);
	}
	arc("leftdistance", LeftDistance)
		("z", Z)
		("scalex", ScaleX)
		("scaley", ScaleY)
		("alpha", Alpha)
		("alphacolor", AlphaColor);
	int translation = int(Translation);
	arc("translation", translation);
	Translation = uint32_t(translation);
	arc("picnum", PicNum)
		("renderflags", RenderFlags)
		("renderstyle", RenderStyle)
		("side", Side)
		("sector", Sector);
}

void DBaseDecal::OnDestroy()
{
	Remove();
	Super::OnDestroy();
}

void DBaseDecal::Remove()
{
	DBaseDecal* prev = WallPrev.ForceGet();
	DBaseDecal* next = WallNext.ForceGet();
	if (prev != nullptr) prev->WallNext = next;
	else if (Side != nullptr && Side->AttachedDecals == this) Side->AttachedDecals = next;
	if (next != nullptr) next->WallPrev = prev;
	WallPrev = nullptr;
	WallNext = nullptr;
}

TVector2<double> DBaseDecal::GetXY(side_t* side) const
{
	const vertex_t* left = LeftVertex(side);
	const vertex_t* right = RightVertex(side);
	return TVector2<double>(left->fX() + (right->fX() - left->fX()) * LeftDistance,
		left->fY() + (right->fY() - left->fY()) * LeftDistance);
}

double DBaseDecal::GetRealZ(const side_t* side) const
{
	const line_t* line = side->linedef;
	const sector_t* own = OwnSector(side);
	const sector_t* other = OtherSector(side);
	if (other == nullptr) other = own;
	switch (RenderFlags & DECAL_REL_MASK)
	{
	default:
		return Z;
	case DECAL_REL_UPPER:
		return Z + ((line->flags & ML_DONTPEGTOP) ? own->GetPlaneTexZ(sector_t::ceiling)
												   : other->GetPlaneTexZ(sector_t::ceiling));
	case DECAL_REL_LOWER:
		return Z + ((line->flags & ML_DONTPEGBOTTOM) ? own->GetPlaneTexZ(sector_t::ceiling)
													  : other->GetPlaneTexZ(sector_t::floor));
	case DECAL_REL_MID:
		return Z + ((line->flags & ML_DONTPEGBOTTOM) ? own->GetPlaneTexZ(sector_t::floor)
													  : own->GetPlaneTexZ(sector_t::ceiling));
	}
}

void DBaseDecal::SetShade(uint32_t rgb)
{
	const PalEntry color(rgb);
	AlphaColor = (rgb & 0xFFFFFF) | (uint32_t(BestColor(GPalette.GameColors, color.r, color.g, color.b)) << 24) |
		(rgb & 0xFF000000u);
}

void DBaseDecal::SetShade(int r, int g, int b)
{
	AlphaColor = (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF) |
		(uint32_t(BestColor(GPalette.GameColors, r, g, b)) << 24);
}

FTextureID DBaseDecal::StickToWall(side_t* wall, double x, double y, F3DFloor* ffloor)
{
	Side = wall;
	WallPrev = nullptr;
	WallNext = nullptr;
	if (wall->AttachedDecals == nullptr) wall->AttachedDecals = this;
	else
	{
		auto* last = static_cast<DBaseDecal*>(wall->AttachedDecals);
		while (last->WallNext.ForceGet() != nullptr) last = last->WallNext.ForceGet();
		last->WallNext = this;
		WallPrev = last;
	}

	const line_t* line = wall->linedef;
	sector_t* own = OwnSector(wall);
	sector_t* other = OtherSector(wall);
	FTextureID texture;
	if (other == nullptr)
	{
		RenderFlags |= DECAL_REL_MID;
		Z -= (line->flags & ML_DONTPEGBOTTOM) ? own->GetPlaneTexZ(sector_t::floor) : own->GetPlaneTexZ(sector_t::ceiling);
		texture = wall->GetTexture(side_t::mid);
	}
	else if (other->floorplane.ZatPoint(x, y) >= Z)
	{
		RenderFlags |= DECAL_REL_LOWER | DECAL_CLIP_LOWER;
		Z -= (line->flags & ML_DONTPEGBOTTOM) ? own->GetPlaneTexZ(sector_t::ceiling)
											   : other->GetPlaneTexZ(sector_t::floor);
		texture = wall->GetTexture(side_t::bottom);
	}
	else if (other->ceilingplane.ZatPoint(x, y) <= Z)
	{
		RenderFlags |= DECAL_REL_UPPER | DECAL_CLIP_UPPER;
		Z -= (line->flags & ML_DONTPEGTOP) ? own->GetPlaneTexZ(sector_t::ceiling)
											: other->GetPlaneTexZ(sector_t::ceiling);
		texture = wall->GetTexture(side_t::top);
	}
	else if (ffloor != nullptr)
	{
		Sector = ffloor->model;
		RenderFlags |= DECAL_REL_MID | DECAL_CLIP_MID;
		Z -= (line->flags & ML_DONTPEGBOTTOM) ? Sector->GetPlaneTexZ(sector_t::floor)
											   : Sector->GetPlaneTexZ(sector_t::ceiling);
		if (ffloor->flags & FloorUseUpperTexture) texture = wall->GetTexture(side_t::top);
		else if (ffloor->flags & FloorUseLowerTexture) texture = wall->GetTexture(side_t::bottom);
		else if (ffloor->master != nullptr && ffloor->master->sidedef[0] != nullptr)
			texture = ffloor->master->sidedef[0]->GetTexture(side_t::mid);
	}
	else
	{
		// The open middle of a two-sided line holds nothing.
		return FTextureID();
	}
	CalcFracPos(wall, x, y);

	const FGameTexture* picture = DecalTexture(texture);
	if (picture == nullptr || (picture->GetFlags() & GTex_NoDecals)) return FTextureID();
	return texture;
}

void DBaseDecal::CalcFracPos(side_t* wall, double x, double y)
{
	const vertex_t* left = LeftVertex(wall);
	const vertex_t* right = RightVertex(wall);
	const double dx = right->fX() - left->fX();
	const double dy = right->fY() - left->fY();
	if (std::fabs(dx) > std::fabs(dy)) LeftDistance = (x - left->fX()) / dx;
	else if (dy != 0) LeftDistance = (y - left->fY()) / dy;
	else LeftDistance = 0;
}

struct DBaseDecal::SpreadInfo
{
	double DecalWidth = 0;
	double DecalLeft = 0;
	double DecalRight = 0;
	double SpreadZ = 0;
	const DBaseDecal* SpreadSource = nullptr;
	const FDecalTemplate* SpreadTemplate = nullptr;
	TArray<side_t*> SpreadStack;

	bool Visited(const side_t* wall) const
	{
		for (const side_t* seen : SpreadStack)
		{
			if (seen == wall) return true;
		}
		return false;
	}
};

void DBaseDecal::Spread(const FDecalTemplate* tpl, side_t* wall, double x, double y, double z, F3DFloor* ffloor)
{
	const FGameTexture* picture = DecalTexture(PicNum);
	if (picture == nullptr || Level == nullptr) return;

	SpreadInfo info;
	info.DecalWidth = picture->GetDisplayWidth() * ScaleX;
	info.DecalLeft = picture->GetTexelLeftOffset() / picture->GetScaleX() * ScaleX;
	info.DecalRight = info.DecalWidth - info.DecalLeft;
	info.SpreadZ = z;
	info.SpreadSource = this;
	info.SpreadTemplate = tpl;

	vertex_t* left = LeftVertex(wall);
	const double offset = TVector2<double>(x - left->fX(), y - left->fY()).Length();
	SpreadLeft(offset - info.DecalLeft, left, wall, ffloor, &info);
	info.SpreadStack.Clear();
	SpreadRight(offset + info.DecalRight, wall, WallLength(wall), ffloor, &info);
}

void DBaseDecal::SpreadLeft(double r, vertex_t* v1, side_t* feelwall, F3DFloor* ffloor, SpreadInfo* info)
{
	info->SpreadStack.Push(feelwall);
	while (r < 0 && feelwall->LeftSide >= 0 && unsigned(feelwall->LeftSide) < Level->sides.Size())
	{
		const double start = r;
		feelwall = &Level->sides[feelwall->LeftSide];
		const TVector2<double> direction = WallDirection(feelwall);
		const double length = WallLength(feelwall);
		if (length <= 0) break;
		const double along = (r + info->DecalLeft) / length;
		info->SpreadSource->CloneSelf(info->SpreadTemplate, v1->fX() + direction.X * along,
			v1->fY() + direction.Y * along, info->SpreadZ, feelwall, ffloor);
		info->SpreadStack.Push(feelwall);
		side_t* across = NextWall(feelwall);
		if (across != nullptr && across->LeftSide >= 0 && !info->Visited(across))
			SpreadLeft(start, LeftVertex(across), across, ffloor, info);
		r = start + length;
		v1 = LeftVertex(feelwall);
	}
}

void DBaseDecal::SpreadRight(double r, side_t* feelwall, double wallsize, F3DFloor* ffloor, SpreadInfo* info)
{
	info->SpreadStack.Push(feelwall);
	while (r > wallsize && feelwall->RightSide >= 0 && unsigned(feelwall->RightSide) < Level->sides.Size())
	{
		feelwall = &Level->sides[feelwall->RightSide];
		side_t* across = NextWall(feelwall);
		if (across != nullptr && across->LeftSide >= 0 && !info->Visited(across))
			SpreadRight(r, across, wallsize, ffloor, info);
		const double length = WallLength(feelwall);
		if (length <= 0) break;
		const double back = wallsize + info->DecalWidth - r - info->DecalLeft;
		const TVector2<double> direction = WallDirection(feelwall);
		const vertex_t* left = LeftVertex(feelwall);
		info->SpreadSource->CloneSelf(info->SpreadTemplate, left->fX() - direction.X * back / length,
			left->fY() - direction.Y * back / length, info->SpreadZ, feelwall, ffloor);
		info->SpreadStack.Push(feelwall);
		r = info->DecalRight - back;
		wallsize = length;
	}
}

DBaseDecal* DBaseDecal::CloneSelf(const FDecalTemplate* tpl, double x, double y, double z, side_t* wall,
	F3DFloor* ffloor) const
{
	if (Level == nullptr) return nullptr;
	DBaseDecal* decal = NewStuckDecal(Level, false, z, wall, x, y, ffloor);
	if (decal == nullptr) return nullptr;
	tpl->ApplyToDecal(decal, wall);
	decal->AlphaColor = AlphaColor;
	decal->RenderFlags = (decal->RenderFlags & (DECAL_REL_MASK | DECAL_CLIP_MASK)) |
		(RenderFlags & ~uint32_t(DECAL_REL_MASK | DECAL_CLIP_MASK));
	return decal;
}

void DImpactDecal::Expired()
{
	if (Level != nullptr) Level->ImpactDecalCount--;
}

void DImpactDecal::CheckMax()
{
	// The new decal is the newest thinker of its list, so the one destroyed
	// is always older.
	if (Level != nullptr && Level->ImpactDecalCount > *cl_maxdecals) DestroyOldestImpactDecals(Level, *cl_maxdecals);
}

DBaseDecal* DImpactDecal::CloneSelf(const FDecalTemplate* tpl, double x, double y, double z, side_t* wall,
	F3DFloor* ffloor) const
{
	if (Level == nullptr || (wall->Flags & SideNoAutoDecals)) return nullptr;
	DBaseDecal* decal = NewStuckDecal(Level, true, z, wall, x, y, ffloor);
	if (decal == nullptr) return nullptr;
	tpl->ApplyToDecal(decal, wall);
	decal->AlphaColor = AlphaColor;
	if (tpl->ShadeColor == 0 && tpl->OpaqueBlood)
	{
		decal->Translation = Translation;
		decal->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	}
	decal->RenderFlags = (decal->RenderFlags & (DECAL_REL_MASK | DECAL_CLIP_MASK)) |
		(RenderFlags & ~uint32_t(DECAL_REL_MASK | DECAL_CLIP_MASK));
	return decal;
}

namespace
{

// Tests watch the decals attacks ask for through the observer, whether or
// not one sticks.
void ReportImpactDecal(FName decalName, const TVector3<double>& pos, side_t* wall, F3DFloor* ffloor, uint32_t color,
	uint32_t translation)
{
	if (EffectRequestObserver == nullptr) return;
	FEffectRequest request;
	request.kind = FEffectRequest::ImpactDecal;
	request.pos = pos;
	request.decal = decalName;
	request.wall = wall;
	request.ffloor = ffloor;
	request.color = color;
	request.translation = translation;
	EffectRequestObserver(request);
}

DBaseDecal* CreateDecal(FLevelLocals* level, const FDecalTemplate* tpl, const TVector3<double>& pos, side_t* wall,
	F3DFloor* ffloor, uint32_t color, uint32_t translation, bool permanent)
{
	if (tpl == nullptr || level == nullptr || wall == nullptr || wall->linedef == nullptr) return nullptr;
	if (*cl_maxdecals < 1 && !permanent) return nullptr;
	if (!permanent && (wall->Flags & SideNoAutoDecals)) return nullptr;

	if (tpl->LowerDecal != nullptr)
	{
		const FDecalTemplate* lower = tpl->LowerDecal->GetDecal();
		if (lower != nullptr)
		{
			const uint32_t lowerColor = lower->ShadeColor == tpl->ShadeColor ? color : 0;
			CreateDecal(level, lower, pos, wall, ffloor, lowerColor, translation, permanent);
		}
	}

	DBaseDecal* decal = NewStuckDecal(level, !permanent, pos.Z, wall, pos.X, pos.Y, ffloor);
	if (decal == nullptr) return nullptr;
	tpl->ApplyToDecal(decal, wall);
	const PalEntry shade(color);
	if (shade.r != 0 || shade.g != 0 || shade.b != 0) decal->SetShade(shade.r, shade.g, shade.b);
	if (translation != 0 && tpl->ShadeColor == 0 && tpl->OpaqueBlood)
	{
		decal->Translation = translation;
		decal->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	}
	if (*cl_spreaddecals && decal->PicNum.isValid()) decal->Spread(tpl, wall, pos.X, pos.Y, pos.Z, ffloor);
	return decal;
}

} // namespace

DImpactDecal* DImpactDecal::StaticCreate(FLevelLocals* level, FName decalName, const TVector3<double>& pos,
	side_t* wall, F3DFloor* ffloor, uint32_t color, uint32_t translation)
{
	ReportImpactDecal(decalName, pos, wall, ffloor, color, translation);
	if (*cl_maxdecals < 1) return nullptr;
	const FDecalTemplate* tpl = DecalLibrary.GetDecalByName(decalName.GetChars());
	return static_cast<DImpactDecal*>(CreateDecal(level, tpl, pos, wall, ffloor, color, translation, false));
}

DBaseDecal* DImpactDecal::StaticCreate(FLevelLocals* level, const FDecalTemplate* tpl, const TVector3<double>& pos,
	side_t* wall, F3DFloor* ffloor, uint32_t color, uint32_t translation, bool permanent)
{
	if (tpl != nullptr) ReportImpactDecal(tpl->GetDecalName(), pos, wall, ffloor, color, translation);
	return CreateDecal(level, tpl, pos, wall, ffloor, color, translation, permanent);
}

// ---------------------------------------------------------------------------
// Shooting and spraying

DBaseDecal* ShootDecal(FLevelLocals* level, const FDecalBase* base, sector_t* sec, double x, double y, double z,
	DAngle angle, double tracedist, bool permanent)
{
	if (base == nullptr || level == nullptr) return nullptr;
	const FDecalTemplate* tpl = base->GetDecal();
	if (tpl == nullptr) return nullptr;
	FTraceResults trace;
	const TVector3<double> direction(angle.Cos(), angle.Sin(), 0);
	Trace(TVector3<double>(x, y, z), sec, direction, tracedist, 0, 0, nullptr, trace, TRACE_NoSky);
	if (trace.HitType != TRACE_HitWall || trace.HitLine == nullptr) return nullptr;
	return DImpactDecal::StaticCreate(level, tpl, trace.HitPos, trace.HitLine->sidedef[trace.Side], trace.ffloor, 0, 0,
		permanent);
}

void SprayDecal(AActor* shooter, const char* name, double distance, const TVector3<double>& offset,
	const TVector3<double>& direction, bool useBloodColor, uint32_t decalColor, uint32_t translation)
{
	if (shooter == nullptr || name == nullptr) return;
	TVector3<double> start = shooter->pos;
	if (offset.X == 0 && offset.Y == 0 && offset.Z == 0) start.Z += shooter->Height / 2;
	else start = start + offset;
	TVector3<double> dir = direction;
	if (dir.X == 0 && dir.Y == 0 && dir.Z == 0)
	{
		const double pitchCos = shooter->Angles.Pitch.Cos();
		dir = TVector3<double>(pitchCos * shooter->Angles.Yaw.Cos(), pitchCos * shooter->Angles.Yaw.Sin(),
			-shooter->Angles.Pitch.Sin());
	}
	if (useBloodColor)
	{
		decalColor = shooter->BloodColor;
		translation = shooter->BloodTranslation;
	}
	FTraceResults trace;
	Trace(start, shooter->Sector, dir, distance, 0, 0x8000, shooter, trace, TRACE_NoSky);
	if (trace.HitType != TRACE_HitWall || trace.HitLine == nullptr || *cl_maxdecals < 1) return;
	const FDecalTemplate* tpl = DecalLibrary.GetDecalByName(name);
	if (tpl == nullptr) return;
	DImpactDecal::StaticCreate(shooter->Level, tpl, trace.HitPos, trace.HitLine->sidedef[trace.Side], trace.ffloor,
		decalColor, translation, false);
}

void SpawnDecal(AActor* self)
{
	const FDecalTemplate* tpl = nullptr;
	if (self->args[0] < 0)
	{
		// The name index is the negated argument; the most negative int has
		// no negation and names nothing.
		const int index = self->args[0] == INT32_MIN ? -1 : -self->args[0];
		if (index >= 1 && index < FName::NameData.NumNames) tpl = DecalLibrary.GetDecalByName(FName(ENamedName(index)).GetChars());
	}
	else
	{
		tpl = DecalLibrary.GetDecalByNum(uint16_t((self->args[0] + self->args[1] * 256) & 0xFFFF));
	}
	if (tpl == nullptr)
	{
		DPrintf(1, "Decal actor at (%f,%f) does not have a good template\n", self->pos.X, self->pos.Y);
		return;
	}
	if (!tpl->PicNum.Exists())
	{
		Printf("Decal actor at (%f,%f) does not have a valid texture\n", self->pos.X, self->pos.Y);
		return;
	}
	if (ShootDecal(self->Level, tpl, self->Sector, self->pos.X, self->pos.Y, self->pos.Z,
			self->Angles.Yaw + DAngle::fromDeg(180), 64, true) == nullptr)
	{
		DPrintf(2, "Could not find a wall to stick decal to at (%f,%f)\n", self->pos.X, self->pos.Y);
	}
}
