#include "level/map_serialization.h"
#include "level/interpolations.h"
#include "objects/garbage_collector.h"

#include <algorithm>
#include <cstring>

#include "common/audio/sound/reverb.h"
#include "level/game_serializer.h"
#include "objects/serializer_internal.h"
#include "world/actor.h"
#include "textures/texture_serializer.h"
#include "utility/engine_errors.h"

using namespace SerializerDetail;

namespace
{

// Pointer to the same field of the default record, or null without one.
template<class R, class F>
F* DefaultOf(R* record, F R::*field)
{
	return record != nullptr ? &(record->*field) : nullptr;
}

// Whether a keyed record equal to its default may be left out.
template<class T, class Equal>
bool ElideRecord(FSerializer& arc, const T& value, const T* defaultValue, Equal equal)
{
	return defaultValue != nullptr && !serializeWithoutDefaults && arc.canSkip() && equal(value, *defaultValue);
}

// A fixed-length array is left out whole when every element equals its
// default and written whole otherwise; reading takes at most its length and
// leaves the elements the document does not hold.
template<class T, unsigned N, class Equal>
void SerializeFixedArray(FSerializer& arc, const char* key, T (&values)[N], T* defaults, Equal equal)
{
	if (arc.isWriting() && defaults != nullptr && !serializeWithoutDefaults && arc.canSkip())
	{
		bool allEqual = true;
		for (unsigned i = 0; i < N && allEqual; i++)
			allEqual = equal(values[i], defaults[i]);
		if (allEqual)
			return;
	}
	if (!arc.BeginArray(key))
		return;
	const unsigned count = arc.isReading() ? std::min(arc.ArraySize(), N) : N;
	for (unsigned i = 0; i < count; i++)
		Serialize(arc, nullptr, values[i], defaults != nullptr && arc.isWriting() ? &defaults[i] : (T*)nullptr);
	arc.EndArray();
}

template<class T>
bool ScalarEqual(const T& a, const T& b)
{
	return a == b;
}

bool ManipulationEqual(const TextureManipulation& a, const TextureManipulation& b)
{
	return a.AddColor.d == b.AddColor.d && a.ModulateColor.d == b.ModulateColor.d && a.BlendColor.d == b.BlendColor.d
		&& a.DesaturationFactor == b.DesaturationFactor;
}

bool PartEqual(const side_t::part& a, const side_t::part& b)
{
	return a.xOffset == b.xOffset && a.yOffset == b.yOffset && a.xScale == b.xScale && a.yScale == b.yScale
		&& a.texture == b.texture && a.interpolation == b.interpolation && a.flags == b.flags && a.skew == b.skew
		&& a.SpecialColors[0] == b.SpecialColors[0] && a.SpecialColors[1] == b.SpecialColors[1]
		&& a.AdditiveColor == b.AdditiveColor && ManipulationEqual(a.TextureFx, b.TextureFx);
}

bool PlaneEqual(const secplane_t& a, const secplane_t& b)
{
	return a.normal.X == b.normal.X && a.normal.Y == b.normal.Y && a.normal.Z == b.normal.Z && a.D == b.D;
}

bool TexturePlaneEqual(const sector_t::splane& a, const sector_t::splane& b)
{
	return a.xform.xOffs == b.xform.xOffs && a.xform.yOffs == b.xform.yOffs && a.xform.xScale == b.xform.xScale
		&& a.xform.yScale == b.xform.yScale && a.xform.Angle == b.xform.Angle && a.xform.baseyOffs == b.xform.baseyOffs
		&& a.xform.baseAngle == b.xform.baseAngle && a.Flags == b.Flags && a.Light == b.Light && a.Texture == b.Texture
		&& a.TexZ == b.TexZ && a.alpha == b.alpha && a.GlowColor == b.GlowColor && a.GlowHeight == b.GlowHeight
		&& ManipulationEqual(a.TextureFx, b.TextureFx);
}

bool ColormapEqual(const FColormap& a, const FColormap& b)
{
	return a.LightColor == b.LightColor && a.FadeColor == b.FadeColor && a.Desaturation == b.Desaturation
		&& a.FogDensity == b.FogDensity;
}

FSerializer& SerializeColor(FSerializer& arc, const char* key, PalEntry& color, PalEntry* defaultValue)
{
	uint32_t value = color.d;
	uint32_t fallback = defaultValue != nullptr ? defaultValue->d : 0;
	Serialize(arc, key, value, defaultValue != nullptr ? &fallback : nullptr);
	color.d = value;
	return arc;
}

// The three-number vector of a plane's normal: a fixed array with defaults.
void SerializeNormal(FSerializer& arc, DVector3& normal, DVector3* defaultValue)
{
	double values[3] = { normal.X, normal.Y, normal.Z };
	double defaults[3] = {};
	if (defaultValue != nullptr)
	{
		defaults[0] = defaultValue->X;
		defaults[1] = defaultValue->Y;
		defaults[2] = defaultValue->Z;
	}
	SerializeFixedArray(arc, "normal", values, defaultValue != nullptr ? defaults : nullptr, ScalarEqual<double>);
	normal.X = values[0];
	normal.Y = values[1];
	normal.Z = values[2];
}

// A displacement: two numbers, written whole.
void SerializeVector(FSerializer& arc, const char* key, DVector2& vector)
{
	double values[2] = { vector.X, vector.Y };
	SerializeFixedArray(arc, key, values, (double*)nullptr, ScalarEqual<double>);
	vector.X = values[0];
	vector.Y = values[1];
}

// A variable-length array of references: an empty one is not written and
// a missing one empties the list.
template<class T>
void SerializeReferences(FSerializer& arc, const char* key, TArray<T*>& list)
{
	Serialize(arc, key, list, (TArray<T*>*)nullptr);
}

}

FSerializer& Serialize(FSerializer& arc, const char* key, TextureManipulation& value, TextureManipulation* defaultValue)
{
	if (arc.isWriting() && ElideRecord(arc, value, defaultValue, ManipulationEqual))
		return arc;
	if (arc.BeginObject(key))
	{
		// Stored savegames name the modulation colour "yoffset", the blend
		// colour "xscale" and the desaturation "yscale".
		SerializeColor(arc, "addcolor", value.AddColor, DefaultOf(defaultValue, &TextureManipulation::AddColor));
		SerializeColor(arc, "yoffset", value.ModulateColor, DefaultOf(defaultValue, &TextureManipulation::ModulateColor));
		SerializeColor(arc, "xscale", value.BlendColor, DefaultOf(defaultValue, &TextureManipulation::BlendColor));
		Serialize(arc, "yscale", value.DesaturationFactor, DefaultOf(defaultValue, &TextureManipulation::DesaturationFactor));
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, side_t::part& value, side_t::part* defaultValue)
{
	if (arc.isWriting() && ElideRecord(arc, value, defaultValue, PartEqual))
		return arc;
	if (arc.BeginObject(key))
	{
		using P = side_t::part;
		Serialize(arc, "xoffset", value.xOffset, DefaultOf(defaultValue, &P::xOffset));
		Serialize(arc, "yoffset", value.yOffset, DefaultOf(defaultValue, &P::yOffset));
		Serialize(arc, "xscale", value.xScale, DefaultOf(defaultValue, &P::xScale));
		Serialize(arc, "yscale", value.yScale, DefaultOf(defaultValue, &P::yScale));
		Serialize(arc, "texture", value.texture, DefaultOf(defaultValue, &P::texture));
		SerializeInterpolation(arc, "interpolation", value.interpolation);
		int16_t flags = int16_t(value.flags);
		int16_t defaultFlags = defaultValue != nullptr ? int16_t(defaultValue->flags) : 0;
		Serialize(arc, "flags", flags, defaultValue != nullptr ? &defaultFlags : nullptr);
		value.flags = uint16_t(flags);
		int8_t skew = int8_t(value.skew);
		int8_t defaultSkew = defaultValue != nullptr ? int8_t(defaultValue->skew) : 0;
		Serialize(arc, "skew", skew, defaultValue != nullptr ? &defaultSkew : nullptr);
		value.skew = skew;
		Serialize(arc, "color1", value.SpecialColors[0], defaultValue != nullptr ? &defaultValue->SpecialColors[0] : nullptr);
		Serialize(arc, "color2", value.SpecialColors[1], defaultValue != nullptr ? &defaultValue->SpecialColors[1] : nullptr);
		Serialize(arc, "addcolor", value.AdditiveColor, DefaultOf(defaultValue, &P::AdditiveColor));
		Serialize(arc, "texturefx", value.TextureFx, DefaultOf(defaultValue, &P::TextureFx));
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, side_t& value, side_t* defaultValue)
{
	if (arc.BeginObject(key))
	{
		SerializeFixedArray(arc, "textures", value.textures, defaultValue != nullptr ? defaultValue->textures : nullptr, PartEqual);
		Serialize(arc, "light", value.Light, DefaultOf(defaultValue, &side_t::Light));
		Serialize(arc, "flags", value.Flags, DefaultOf(defaultValue, &side_t::Flags));
		arc("attacheddecals", value.AttachedDecals);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, line_t& value, line_t* defaultValue)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "flags", value.flags, DefaultOf(defaultValue, &line_t::flags));
		Serialize(arc, "flags2", value.flags2, DefaultOf(defaultValue, &line_t::flags2));
		Serialize(arc, "activation", value.activation, DefaultOf(defaultValue, &line_t::activation));
		Serialize(arc, "special", value.special, DefaultOf(defaultValue, &line_t::special));
		Serialize(arc, "alpha", value.alpha, DefaultOf(defaultValue, &line_t::alpha));
		// No portal is stored as the unsigned -1.
		unsigned portal = unsigned(value.portalindex);
		unsigned defaultPortal = defaultValue != nullptr ? unsigned(defaultValue->portalindex) : 0;
		Serialize(arc, "portalindex", portal, defaultValue != nullptr ? &defaultPortal : nullptr);
		value.portalindex = int(portal);
		Serialize(arc, "locknumber", value.locknumber, DefaultOf(defaultValue, &line_t::locknumber));
		Serialize(arc, "health", value.health, DefaultOf(defaultValue, &line_t::health));
		SerializeArgs(arc, "args", value.args, defaultValue != nullptr ? defaultValue->args : nullptr, value.special);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, secplane_t& value, secplane_t* defaultValue)
{
	if (arc.isWriting() && ElideRecord(arc, value, defaultValue, PlaneEqual))
		return arc;
	if (arc.BeginObject(key))
	{
		SerializeNormal(arc, value.normal, DefaultOf(defaultValue, &secplane_t::normal));
		Serialize(arc, "d", value.D, DefaultOf(defaultValue, &secplane_t::D));
		arc.EndObject();
		if (arc.isReading() && value.normal.Z != 0)
			value.negiC = -1 / value.normal.Z;
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, sector_t::splane& value, sector_t::splane* defaultValue)
{
	if (arc.isWriting() && ElideRecord(arc, value, defaultValue, TexturePlaneEqual))
		return arc;
	if (arc.BeginObject(key))
	{
		FTransform* transform = DefaultOf(defaultValue, &sector_t::splane::xform);
		Serialize(arc, "xoffs", value.xform.xOffs, DefaultOf(transform, &FTransform::xOffs));
		Serialize(arc, "yoffs", value.xform.yOffs, DefaultOf(transform, &FTransform::yOffs));
		Serialize(arc, "xscale", value.xform.xScale, DefaultOf(transform, &FTransform::xScale));
		Serialize(arc, "yscale", value.xform.yScale, DefaultOf(transform, &FTransform::yScale));
		Serialize(arc, "angle", value.xform.Angle, DefaultOf(transform, &FTransform::Angle));
		Serialize(arc, "baseyoffs", value.xform.baseyOffs, DefaultOf(transform, &FTransform::baseyOffs));
		Serialize(arc, "baseangle", value.xform.baseAngle, DefaultOf(transform, &FTransform::baseAngle));
		using S = sector_t::splane;
		Serialize(arc, "flags", value.Flags, DefaultOf(defaultValue, &S::Flags));
		Serialize(arc, "light", value.Light, DefaultOf(defaultValue, &S::Light));
		Serialize(arc, "texture", value.Texture, DefaultOf(defaultValue, &S::Texture));
		Serialize(arc, "texz", value.TexZ, DefaultOf(defaultValue, &S::TexZ));
		Serialize(arc, "alpha", value.alpha, DefaultOf(defaultValue, &S::alpha));
		Serialize(arc, "glowcolor", value.GlowColor, DefaultOf(defaultValue, &S::GlowColor));
		Serialize(arc, "glowheight", value.GlowHeight, DefaultOf(defaultValue, &S::GlowHeight));
		Serialize(arc, "texturefx", value.TextureFx, DefaultOf(defaultValue, &S::TextureFx));
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FColormap& value, FColormap* defaultValue)
{
	if (arc.isWriting() && ElideRecord(arc, value, defaultValue, ColormapEqual))
		return arc;
	if (arc.BeginObject(key))
	{
		// Written whole: the parts belong together.
		Serialize(arc, "lightcolor", value.LightColor, (uint32_t*)nullptr);
		Serialize(arc, "fadecolor", value.FadeColor, (uint32_t*)nullptr);
		Serialize(arc, "desaturation", value.Desaturation, (uint8_t*)nullptr);
		Serialize(arc, "fogdensity", value.FogDensity, (uint16_t*)nullptr);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FLinkedSector& value, FLinkedSector*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "sector", value.Sector, (sector_t**)nullptr);
		Serialize(arc, "type", value.Type, (int*)nullptr);
		arc.EndObject();
		// Movers follow these links without checking them.
		if (arc.isReading() && value.Sector == nullptr)
			ThrowDifferentLevel();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, sector_t& value, sector_t* defaultValue)
{
	if (!arc.BeginObject(key))
		return arc;
	using S = sector_t;
	Serialize(arc, "floorplane", value.floorplane, DefaultOf(defaultValue, &S::floorplane));
	Serialize(arc, "ceilingplane", value.ceilingplane, DefaultOf(defaultValue, &S::ceilingplane));
	Serialize(arc, "lightlevel", value.lightlevel, DefaultOf(defaultValue, &S::lightlevel));
	Serialize(arc, "special", value.special, DefaultOf(defaultValue, &S::special));
	Serialize(arc, "seqtype", value.seqType, DefaultOf(defaultValue, &S::seqType));
	Serialize(arc, "seqname", value.SeqName, DefaultOf(defaultValue, &S::SeqName));
	Serialize(arc, "friction", value.friction, DefaultOf(defaultValue, &S::friction));
	Serialize(arc, "movefactor", value.movefactor, DefaultOf(defaultValue, &S::movefactor));
	Serialize(arc, "stairlock", value.stairlock, DefaultOf(defaultValue, &S::stairlock));
	Serialize(arc, "prevsec", value.prevsec, DefaultOf(defaultValue, &S::prevsec));
	Serialize(arc, "nextsec", value.nextsec, DefaultOf(defaultValue, &S::nextsec));
	SerializeFixedArray(arc, "planes", value.planes, defaultValue != nullptr ? defaultValue->planes : nullptr, TexturePlaneEqual);
	Serialize(arc, "damageamount", value.damageamount, DefaultOf(defaultValue, &S::damageamount));
	Serialize(arc, "damageinterval", value.damageinterval, DefaultOf(defaultValue, &S::damageinterval));
	Serialize(arc, "leakydamage", value.leakydamage, DefaultOf(defaultValue, &S::leakydamage));
	Serialize(arc, "damagetype", value.damagetype, DefaultOf(defaultValue, &S::damagetype));
	Serialize(arc, "sky", value.sky, DefaultOf(defaultValue, &S::sky));
	Serialize(arc, "moreflags", value.MoreFlags, DefaultOf(defaultValue, &S::MoreFlags));
	Serialize(arc, "flags", value.Flags, DefaultOf(defaultValue, &S::Flags));
	unsigned portals[2] = { unsigned(value.Portals[0]), unsigned(value.Portals[1]) };
	unsigned defaultPortals[2] = {};
	if (defaultValue != nullptr)
	{
		defaultPortals[0] = unsigned(defaultValue->Portals[0]);
		defaultPortals[1] = unsigned(defaultValue->Portals[1]);
	}
	SerializeFixedArray(arc, "portals", portals, defaultValue != nullptr ? defaultPortals : nullptr, ScalarEqual<unsigned>);
	value.Portals[0] = int(portals[0]);
	value.Portals[1] = int(portals[1]);
	Serialize(arc, "zonenumber", value.ZoneNumber, DefaultOf(defaultValue, &S::ZoneNumber));
	DInterpolation* noInterpolations[4] = {};
	if (arc.isWriting())
		for (DInterpolation*& interpolation : value.interpolations) GC::ReadBarrier(interpolation);
	SerializeFixedArray(arc, "interpolations", value.interpolations, noInterpolations, ScalarEqual<DInterpolation*>);
	arc("soundtarget", value.SoundTarget);
	arc("secacttarget", value.SecActTarget);
	arc("floordata", value.floordata);
	arc("ceilingdata", value.ceilingdata);
	arc("lightingdata", value.lightingdata);
	if (value.e != nullptr)
	{
		SerializeReferences(arc, "fakefloor_sectors", value.e->fakefloor_sectors);
		SerializeReferences(arc, "midtexf_lines", value.e->Midtex.Floor.attachedLines);
		SerializeReferences(arc, "midtexf_sectors", value.e->Midtex.Floor.attachedSectors);
		SerializeReferences(arc, "midtexc_lines", value.e->Midtex.Ceiling.attachedLines);
		SerializeReferences(arc, "midtexc_sectors", value.e->Midtex.Ceiling.attachedSectors);
		Serialize(arc, "linked_floor", value.e->FloorLinks, (TArray<FLinkedSector>*)nullptr);
		Serialize(arc, "linked_ceiling", value.e->CeilingLinks, (TArray<FLinkedSector>*)nullptr);
	}
	Serialize(arc, "colormap", value.Colormap, DefaultOf(defaultValue, &S::Colormap));
	SerializeFixedArray(arc, "specialcolors", value.SpecialColors, defaultValue != nullptr ? defaultValue->SpecialColors : nullptr, ScalarEqual<uint32_t>);
	SerializeFixedArray(arc, "additivecolors", value.AdditiveColors, defaultValue != nullptr ? defaultValue->AdditiveColors : nullptr, ScalarEqual<uint32_t>);
	Serialize(arc, "gravity", value.gravity, DefaultOf(defaultValue, &S::gravity));
	Serialize(arc, "healthfloor", value.healthfloor, DefaultOf(defaultValue, &S::healthfloor));
	Serialize(arc, "healthceiling", value.healthceiling, DefaultOf(defaultValue, &S::healthceiling));
	Serialize(arc, "health3d", value.health3d, DefaultOf(defaultValue, &S::health3d));
	SerializeFixedArray(arc, "reflect", value.reflect, defaultValue != nullptr ? defaultValue->reflect : nullptr, ScalarEqual<float>);
	SerializeTerrain(arc, "floorterrain", value.terrainnum[0], defaultValue != nullptr ? &defaultValue->terrainnum[0] : nullptr);
	SerializeTerrain(arc, "ceilingterrain", value.terrainnum[1], defaultValue != nullptr ? &defaultValue->terrainnum[1] : nullptr);
	arc.EndObject();

	if (arc.isReading())
	{
		// Stair builders and sector walks index the sectors by these.
		const int sectorCount = value.Level != nullptr ? int(value.Level->sectors.Size()) : 0;
		if (value.prevsec < -1 || value.prevsec >= sectorCount || value.nextsec < -1 || value.nextsec >= sectorCount)
			ThrowDifferentLevel();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FLinePortal& value, FLinePortal*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "origin", value.mOrigin, (line_t**)nullptr);
		Serialize(arc, "destination", value.mDestination, (line_t**)nullptr);
		SerializeVector(arc, "displacement", value.mDisplacement);
		Serialize(arc, "type", value.mType, (uint8_t*)nullptr);
		Serialize(arc, "flags", value.mFlags, (uint8_t*)nullptr);
		Serialize(arc, "defflags", value.mDefFlags, (uint8_t*)nullptr);
		Serialize(arc, "align", value.mAlign, (uint8_t*)nullptr);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FSectorPortal& value, FSectorPortal*)
{
	if (arc.BeginObject(key))
	{
		Serialize(arc, "type", value.mType, (int*)nullptr);
		Serialize(arc, "flags", value.mFlags, (int*)nullptr);
		Serialize(arc, "partner", value.mPartner, (unsigned*)nullptr);
		Serialize(arc, "plane", value.mPlane, (int*)nullptr);
		Serialize(arc, "origin", value.mOrigin, (sector_t**)nullptr);
		Serialize(arc, "destination", value.mDestination, (sector_t**)nullptr);
		SerializeVector(arc, "displacement", value.mDisplacement);
		Serialize(arc, "planez", value.mPlaneZ, (double*)nullptr);
		arc("skybox", value.mSkybox);
		arc.EndObject();
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FPolyObj& value, FPolyObj*)
{
	if (!arc.BeginObject(key))
		return arc;
	double angle = value.Angle;
	DVector2 position = value.StartSpot;
	Serialize(arc, "angle", angle, (double*)nullptr);
	SerializeVector(arc, "pos", position);
	SerializeInterpolation(arc, "interpolation", value.interpolation);
	Serialize(arc, "blocked", value.bBlocked, (bool*)nullptr);
	Serialize(arc, "hasportals", value.PortalLevel, (uint8_t*)nullptr);
	arc("specialdata", value.specialdata);
	FLevelLocals* level = value.Level;
	Serialize(arc, "level", level, (FLevelLocals**)nullptr);
	arc.EndObject();
	if (arc.isReading() && value.Linedefs.Size() > 0)
	{
		value.RotatePolyobj(angle, true);
		value.MovePolyobj(DVector2{ position.X - value.StartSpot.X, position.Y - value.StartSpot.Y }, true);
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, ReverbContainer*& value, ReverbContainer**)
{
	int id = value != nullptr ? int(value->ID) : 0;
	Serialize(arc, key, id, (int*)nullptr);
	if (arc.isReading())
		value = id != 0 ? S_FindEnvironment(id) : nullptr;
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, zone_t& value, zone_t*)
{
	return Serialize(arc, key, value.Environment, (ReverbContainer**)nullptr);
}
