// An actor's savegame form: its fields under fixed keys, each left out
// while it equals the class default (the reader starts from the defaults),
// and what is rebuilt instead of stored once every object is read. The key
// texts are the stored format, misspellings included.

#include <algorithm>
#include <cstring>
#include <variant>

#include "common/audio/sound/sound_serializer.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "models/model.h"
#include "objects/serializer.h"
#include "simulation/actors/natives/native_services.h"
#include "world/skins.h"
#include "textures/texture_serializer.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/light_defaults.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/states.h"
#include "world/world_state.h"

namespace
{

// The default of a field while writing; null while reading, where a
// missing key keeps what the class defaults put there.
class FieldDefaults
{
public:
	FieldDefaults(FSerializer& arc, AActor* actor)
		: Defaults(arc.isWriting() && !serializeWithoutDefaults ? GetDefaultByType(actor->GetClass()) : nullptr)
	{
	}

	template<class T>
	T* operator()(T AActor::*field) const
	{
		return Defaults != nullptr ? &(Defaults->*field) : nullptr;
	}

	AActor* Defaults;
};

template<class T>
void Field(FSerializer& arc, const char* key, T& value, T* defaultValue)
{
	Serialize(arc, key, value, defaultValue);
}

// Map data is stored as indices into the level the game serializer is
// bound to; a serializer without a level leaves it out.
template<class T>
void LevelField(FSerializer& arc, bool levelBound, const char* key, T& value, T* defaultValue)
{
	if (levelBound)
	{
		Serialize(arc, key, value, defaultValue);
	}
}

// A vector as an array of its parts; left out only when every part equals
// the default. A longer stored array gives its first parts.
void SerializeParts(FSerializer& arc, const char* key, double* parts, unsigned count, const double* defaults)
{
	if (arc.isWriting())
	{
		if (defaults != nullptr && std::equal(parts, parts + count, defaults))
		{
			return;
		}
		if (arc.BeginArray(key))
		{
			for (unsigned i = 0; i < count; i++)
			{
				Serialize(arc, nullptr, parts[i], (double*)nullptr);
			}
			arc.EndArray();
		}
		return;
	}
	if (!arc.BeginArray(key))
	{
		return;
	}
	const unsigned stored = std::min(arc.ArraySize(), count);
	for (unsigned i = 0; i < stored; i++)
	{
		Serialize(arc, nullptr, parts[i], (double*)nullptr);
	}
	arc.EndArray();
}

void SerializeVector(FSerializer& arc, const char* key, TVector3<double>& value, const TVector3<double>* defaultValue)
{
	double parts[3] = { value.X, value.Y, value.Z };
	const double defaults[3] = { defaultValue ? defaultValue->X : 0, defaultValue ? defaultValue->Y : 0,
		defaultValue ? defaultValue->Z : 0 };
	SerializeParts(arc, key, parts, 3, defaultValue ? defaults : nullptr);
	value = TVector3<double>(parts[0], parts[1], parts[2]);
}

void SerializeVector(FSerializer& arc, const char* key, TVector2<double>& value, const TVector2<double>* defaultValue)
{
	double parts[2] = { value.X, value.Y };
	const double defaults[2] = { defaultValue ? defaultValue->X : 0, defaultValue ? defaultValue->Y : 0 };
	SerializeParts(arc, key, parts, 2, defaultValue ? defaults : nullptr);
	value = TVector2<double>(parts[0], parts[1]);
}

void SerializeRotator(FSerializer& arc, const char* key, DRotator& value, const DRotator* defaultValue)
{
	double parts[3] = { value.Pitch.Degrees(), value.Yaw.Degrees(), value.Roll.Degrees() };
	const double defaults[3] = { defaultValue ? defaultValue->Pitch.Degrees() : 0,
		defaultValue ? defaultValue->Yaw.Degrees() : 0, defaultValue ? defaultValue->Roll.Degrees() : 0 };
	SerializeParts(arc, key, parts, 3, defaultValue ? defaults : nullptr);
	value = DRotator(DAngle::fromDeg(parts[0]), DAngle::fromDeg(parts[1]), DAngle::fromDeg(parts[2]));
}

void SerializeAngle(FSerializer& arc, const char* key, DAngle& value, const DAngle* defaultValue)
{
	double degrees = value.Degrees();
	double fallback = defaultValue ? defaultValue->Degrees() : 0;
	Serialize(arc, key, degrees, defaultValue ? &fallback : nullptr);
	value = DAngle::fromDeg(degrees);
}

void SerializeClass(FSerializer& arc, const char* key, PClassActor*& value, PClassActor** defaultValue)
{
	PClass* cls = value;
	PClass* fallback = defaultValue ? *defaultValue : nullptr;
	SerializeActorClass(arc, key, cls, defaultValue ? &fallback : nullptr);
	value = static_cast<PClassActor*>(cls);
}

} // namespace

namespace
{

// The tag is one of the shared texts; a loaded one joins them.
void SerializeTag(FSerializer& arc, AActor* actor, const AActor* defaults)
{
	const char*& Tag = actor->Tag;
	if (arc.isWriting())
	{
		const bool same = defaults != nullptr &&
			(Tag == defaults->Tag || (Tag != nullptr && defaults->Tag != nullptr && strcmp(Tag, defaults->Tag) == 0));
		if (!same)
		{
			arc.StringPtr("tag", Tag);
		}
		return;
	}
	if (arc.HasKey("tag"))
	{
		const char* text = nullptr;
		arc.StringPtr("tag", text);
		actor->SetTag(text);
	}
}

} // namespace

void AActor::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	const FieldDefaults def(arc, this);
	const auto* game = dynamic_cast<FDoomSerializer*>(&arc);
	const bool levelBound = game != nullptr && game->Level != nullptr;

	// A sprite the table does not hold (an actor made outside any class's
	// defaults) has no name to store.
	if (arc.isReading() || (sprite >= 0 && unsigned(sprite) < SpriteDefinitions.Size()))
	{
		arc.Sprite("sprite", sprite, def(&AActor::sprite));
	}
	SerializeVector(arc, "pos", pos, def(&AActor::pos));
	SerializeRotator(arc, "angles", Angles, def(&AActor::Angles));
	Field(arc, "frame", frame, def(&AActor::frame));
	SerializeVector(arc, "scale", Scale, def(&AActor::Scale));
	Field(arc, "renderstyle", RenderStyle, def(&AActor::RenderStyle));
	Field(arc, "renderflags", renderflags, def(&AActor::renderflags));
	Field(arc, "renderflags2", renderflags2, def(&AActor::renderflags2));
	Field(arc, "picnum", picnum, def(&AActor::picnum));
	Field(arc, "floorpic", floorpic, def(&AActor::floorpic));
	Field(arc, "ceilingpic", ceilingpic, def(&AActor::ceilingpic));
	Field(arc, "tidtohate", TIDtoHate, def(&AActor::TIDtoHate));
	Field(arc, "lastlookpn", LastLookPlayerNumber, def(&AActor::LastLookPlayerNumber));
	arc("lastlookactor", LastLookActor);
	Field(arc, "effects", effects, def(&AActor::effects));
	Field(arc, "fountaincolor", fountaincolor, def(&AActor::fountaincolor));
	Field(arc, "alpha", Alpha, def(&AActor::Alpha));
	Field(arc, "fillcolor", fillcolor, def(&AActor::fillcolor));
	LevelField(arc, levelBound, "sector", Sector, def(&AActor::Sector));
	Field(arc, "floorz", floorz, def(&AActor::floorz));
	Field(arc, "ceilingz", ceilingz, def(&AActor::ceilingz));
	Field(arc, "dropoffz", dropoffz, def(&AActor::dropoffz));
	LevelField(arc, levelBound, "floorsector", floorsector, def(&AActor::floorsector));
	LevelField(arc, levelBound, "ceilingsector", ceilingsector, def(&AActor::ceilingsector));
	Field(arc, "radius", radius, def(&AActor::radius));
	Field(arc, "renderradius", renderradius, def(&AActor::renderradius));
	Field(arc, "height", Height, def(&AActor::Height));
	Field(arc, "ppassheight", projectilepassheight, def(&AActor::projectilepassheight));
	SerializeVector(arc, "vel", Vel, def(&AActor::Vel));
	Field(arc, "tics", tics, def(&AActor::tics));
	Field(arc, "state", curstate, def(&AActor::curstate));
	Field(arc, "damage", Damage, def(&AActor::Damage));
	Field(arc, "projectilekickback", projectileKickback, def(&AActor::projectileKickback));
	Field(arc, "flags", flags, def(&AActor::flags));
	Field(arc, "flags2", flags2, def(&AActor::flags2));
	Field(arc, "flags3", flags3, def(&AActor::flags3));
	Field(arc, "flags4", flags4, def(&AActor::flags4));
	Field(arc, "flags5", flags5, def(&AActor::flags5));
	Field(arc, "flags6", flags6, def(&AActor::flags6));
	Field(arc, "flags7", flags7, def(&AActor::flags7));
	Field(arc, "flags8", flags8, def(&AActor::flags8));
	Field(arc, "flags9", flags9, def(&AActor::flags9));
	Field(arc, "weaponspecial", weaponspecial, def(&AActor::weaponspecial));
	Field(arc, "special1", special1, def(&AActor::special1));
	Field(arc, "special2", special2, def(&AActor::special2));
	Field(arc, "specialf1", specialf1, def(&AActor::specialf1));
	Field(arc, "specialf2", specialf2, def(&AActor::specialf2));
	Field(arc, "health", health, def(&AActor::health));
	Field(arc, "movedir", movedir, def(&AActor::movedir));
	Field(arc, "visdir", visdir, def(&AActor::visdir));
	Field(arc, "movecount", movecount, def(&AActor::movecount));
	Field(arc, "strafecount", strafecount, def(&AActor::strafecount));
	arc("target", target);
	arc("lastenemy", lastenemy);
	arc("lastheard", LastHeard);
	Field(arc, "reactiontime", reactiontime, def(&AActor::reactiontime));
	Field(arc, "threshold", threshold, def(&AActor::threshold));
	Field(arc, "player", player, def(&AActor::player));
	SerializeVector(arc, "spawnpoint", SpawnPoint, def(&AActor::SpawnPoint));
	Field(arc, "spawnangle", SpawnAngle, def(&AActor::SpawnAngle));
	Field(arc, "starthealth", StartHealth, def(&AActor::StartHealth));
	Field(arc, "skillrespawncount", skillrespawncount, def(&AActor::skillrespawncount));
	arc("tracer", tracer);
	Field(arc, "floorclip", Floorclip, def(&AActor::Floorclip));
	Field(arc, "tid", tid, def(&AActor::tid));
	Field(arc, "special", special, def(&AActor::special));
	Field(arc, "accuracy", accuracy, def(&AActor::accuracy));
	Field(arc, "stamina", stamina, def(&AActor::stamina));
	arc("goal", goal);
	Field(arc, "waterlevel", waterlevel, def(&AActor::waterlevel));
	Field(arc, "boomwaterlevel", boomwaterlevel, def(&AActor::boomwaterlevel));
	Field(arc, "minmissilechance", MinMissileChance, def(&AActor::MinMissileChance));
	Field(arc, "spawnflags", SpawnFlags, def(&AActor::SpawnFlags));
	arc("inventory", Inv);
	Field(arc, "inventoryid", InventoryID, def(&AActor::InventoryID));
	Field(arc, "floatbobphase", FloatBobPhase, def(&AActor::FloatBobPhase));
	Field(arc, "floatbobstrength", FloatBobStrength, def(&AActor::FloatBobStrength));
	Field(arc, "floatbobfactor", FloatBobFactor, def(&AActor::FloatBobFactor));
	Field(arc, "translation", Translation, def(&AActor::Translation));
	Field(arc, "bloodcolor", BloodColor, def(&AActor::BloodColor));
	Field(arc, "bloodtranslation", BloodTranslation, def(&AActor::BloodTranslation));
	Field(arc, "seesound", SeeSound, def(&AActor::SeeSound));
	Field(arc, "attacksound", AttackSound, def(&AActor::AttackSound));
	Field(arc, "paimsound", PainSound, def(&AActor::PainSound));
	Field(arc, "deathsound", DeathSound, def(&AActor::DeathSound));
	Field(arc, "activesound", ActiveSound, def(&AActor::ActiveSound));
	Field(arc, "usesound", UseSound, def(&AActor::UseSound));
	Field(arc, "bouncesound", BounceSound, def(&AActor::BounceSound));
	Field(arc, "wallbouncesound", WallBounceSound, def(&AActor::WallBounceSound));
	Field(arc, "crushpainsound", CrushPainSound, def(&AActor::CrushPainSound));
	Field(arc, "speed", Speed, def(&AActor::Speed));
	Field(arc, "floatspeed", FloatSpeed, def(&AActor::FloatSpeed));
	Field(arc, "mass", Mass, def(&AActor::Mass));
	Field(arc, "painchance", PainChance, def(&AActor::PainChance));
	Field(arc, "spawnstate", SpawnState, def(&AActor::SpawnState));
	Field(arc, "seestate", SeeState, def(&AActor::SeeState));
	Field(arc, "meleestate", MeleeState, def(&AActor::MeleeState));
	Field(arc, "missilestate", MissileState, def(&AActor::MissileState));
	Field(arc, "maxdropoffheight", MaxDropOffHeight, def(&AActor::MaxDropOffHeight));
	Field(arc, "maxslopesteepness", MaxSlopeSteepness, def(&AActor::MaxSlopeSteepness));
	Field(arc, "maxstepheight", MaxStepHeight, def(&AActor::MaxStepHeight));
	Field(arc, "bounceflags", bounceflags, def(&AActor::bounceflags));
	Field(arc, "bouncefactor", bouncefactor, def(&AActor::bouncefactor));
	Field(arc, "wallbouncefactor", wallbouncefactor, def(&AActor::wallbouncefactor));
	Field(arc, "bouncecount", bouncecount, def(&AActor::bouncecount));
	Field(arc, "maxtargetrange", maxtargetrange, def(&AActor::maxtargetrange));
	Field(arc, "missilechancemult", missilechancemult, def(&AActor::missilechancemult));
	Field(arc, "meleethreshold", meleethreshold, def(&AActor::meleethreshold));
	Field(arc, "meleerange", meleerange, def(&AActor::meleerange));
	Field(arc, "damagetype", DamageType, def(&AActor::DamageType));
	Field(arc, "damagetypereceived", DamageTypeReceived, def(&AActor::DamageTypeReceived));
	Field(arc, "paintype", PainType, def(&AActor::PainType));
	Field(arc, "deathtype", DeathType, def(&AActor::DeathType));
	Field(arc, "gravity", Gravity, def(&AActor::Gravity));
	Field(arc, "fastchasestrafecount", FastChaseStrafeCount, def(&AActor::FastChaseStrafeCount));
	arc("master", master);
	Field(arc, "smokecounter", smokecounter, def(&AActor::smokecounter));
	arc("blockingmobj", BlockingMobj);
	LevelField(arc, levelBound, "blockingline", BlockingLine, def(&AActor::BlockingLine));
	LevelField(arc, levelBound, "movementblockingline", MovementBlockingLine, def(&AActor::MovementBlockingLine));
	LevelField(arc, levelBound, "blocking3dfloor", Blocking3DFloor, def(&AActor::Blocking3DFloor));
	LevelField(arc, levelBound, "blockingceiling", BlockingCeiling, def(&AActor::BlockingCeiling));
	LevelField(arc, levelBound, "blockingfloor", BlockingFloor, def(&AActor::BlockingFloor));
	Field(arc, "visibletoteam", VisibleToTeam, def(&AActor::VisibleToTeam));
	Field(arc, "pushfactor", pushfactor, def(&AActor::pushfactor));
	Field(arc, "species", Species, def(&AActor::Species));
	Field(arc, "score", Score, def(&AActor::Score));
	Field(arc, "designatedteam", DesignatedTeam, def(&AActor::DesignatedTeam));
	Field(arc, "lastpush", lastpush, def(&AActor::lastpush));
	Field(arc, "activationtype", activationtype, def(&AActor::activationtype));
	Field(arc, "lastbump", lastbump, def(&AActor::lastbump));
	Field(arc, "painthreshold", PainThreshold, def(&AActor::PainThreshold));
	Field(arc, "damagefactor", DamageFactor, def(&AActor::DamageFactor));
	Field(arc, "damagemultiply", DamageMultiply, def(&AActor::DamageMultiply));
	Field(arc, "waveindexxy", WeaveIndexXY, def(&AActor::WeaveIndexXY));
	Field(arc, "weaveindexz", WeaveIndexZ, def(&AActor::WeaveIndexZ));
	Field(arc, "freezetics", freezetics, def(&AActor::freezetics));
	Field(arc, "pdmgreceived", PoisonDamageReceived, def(&AActor::PoisonDamageReceived));
	Field(arc, "pdurreceived", PoisonDurationReceived, def(&AActor::PoisonDurationReceived));
	Field(arc, "ppreceived", PoisonPeriodReceived, def(&AActor::PoisonPeriodReceived));
	arc("poisoner", Poisoner);
	Field(arc, "posiondamage", PoisonDamage, def(&AActor::PoisonDamage));
	Field(arc, "poisonduration", PoisonDuration, def(&AActor::PoisonDuration));
	Field(arc, "poisonperiod", PoisonPeriod, def(&AActor::PoisonPeriod));
	Field(arc, "poisondamagetype", PoisonDamageType, def(&AActor::PoisonDamageType));
	Field(arc, "poisondmgtypereceived", PoisonDamageTypeReceived, def(&AActor::PoisonDamageTypeReceived));
	Field(arc, "conversationroot", ConversationRoot, def(&AActor::ConversationRoot));
	LevelField(arc, levelBound, "conversation", Conversation, def(&AActor::Conversation));
	Field(arc, "friendplayer", FriendPlayer, def(&AActor::FriendPlayer));
	SerializeClass(arc, "telefogsourcetype", TeleFogSourceType, def(&AActor::TeleFogSourceType));
	SerializeClass(arc, "telefogdesttype", TeleFogDestType, def(&AActor::TeleFogDestType));
	Field(arc, "ripperlevel", RipperLevel, def(&AActor::RipperLevel));
	Field(arc, "riplevelmin", RipLevelMin, def(&AActor::RipLevelMin));
	Field(arc, "riplevelmax", RipLevelMax, def(&AActor::RipLevelMax));
	Field(arc, "devthreshold", DefThreshold, def(&AActor::DefThreshold));
	SerializeAngle(arc, "spriteangle", SpriteAngle, def(&AActor::SpriteAngle));
	SerializeAngle(arc, "spriterotation", SpriteRotation, def(&AActor::SpriteRotation));
	arc("alternative", alternative);
	Field(arc, "thrubits", ThruBits, def(&AActor::ThruBits));
	Field(arc, "cameraheight", CameraHeight, def(&AActor::CameraHeight));
	Field(arc, "camerafov", CameraFOV, def(&AActor::CameraFOV));
	SerializeTag(arc, this, def.Defaults);
	Field(arc, "visiblestartangle", VisibleStartAngle, def(&AActor::VisibleStartAngle));
	Field(arc, "visibleendangle", VisibleEndAngle, def(&AActor::VisibleEndAngle));
	Field(arc, "visiblestartpitch", VisibleStartPitch, def(&AActor::VisibleStartPitch));
	Field(arc, "visibleendpitch", VisibleEndPitch, def(&AActor::VisibleEndPitch));
	Field(arc, "woundhealth", WoundHealth, def(&AActor::WoundHealth));
	Field(arc, "rdfactor", RadiusDamageFactor, def(&AActor::RadiusDamageFactor));
	Field(arc, "selfdamagefactor", SelfDamageFactor, def(&AActor::SelfDamageFactor));
	Field(arc, "stealthalpha", StealthAlpha, def(&AActor::StealthAlpha));
	Field(arc, "renderhidden", RenderHidden, def(&AActor::RenderHidden));
	Field(arc, "renderrequired", RenderRequired, def(&AActor::RenderRequired));
	Field(arc, "friendlyseeblocks", friendlyseeblocks, def(&AActor::friendlyseeblocks));
	SerializeRotator(arc, "viewangles", ViewAngles, def(&AActor::ViewAngles));
	Field(arc, "spawntime", SpawnTime, def(&AActor::SpawnTime));
	Field(arc, "spawnorder", spawnorder, def(&AActor::spawnorder));
	Field(arc, "friction", Friction, def(&AActor::Friction));
	SerializeVector(arc, "SpriteOffset", SpriteOffset, def(&AActor::SpriteOffset));
	arc("viewpos", ViewPos);
	Field(arc, "lightlevel", LightLevel, def(&AActor::LightLevel));
	::Serialize(arc, "userlights", userlights, nullptr);
	SerializeVector(arc, "WorldOffset", WorldOffset, def(&AActor::WorldOffset));
	arc("modelData", modelData);
	Field(arc, "LandingSpeed", LandingSpeed, def(&AActor::LandingSpeed));
	Field(arc, "unmorphtime", UnmorphTime, (int*)nullptr);
	Field(arc, "morphflags", MorphFlags, (int*)nullptr);
	Field(arc, "premorphproperties", PremorphProperties, (int*)nullptr);
	SerializeClass(arc, "morphexitflash", MorphExitFlash, nullptr);
	arc("damagesource", damagesource);
	SerializeTerrain(arc, "floorterrain", floorterrain, def(&AActor::floorterrain));
	SerializeArgs(arc, "args", args, def.Defaults != nullptr ? def.Defaults->args : nullptr, special);
}


void AActor::PostSerialize()
{
	Super::PostSerialize();
	SectorNodes = nullptr;
	RenderSectorNodes = nullptr;
	LinkToWorld(nullptr, false, Sector);
	AddToHash();
	if (player != nullptr)
	{
		const AActor* classDefaults = GetDefaultByType(GetClass());
		const FState* spawnState = classDefaults != nullptr ? classDefaults->SpawnState : nullptr;
		const int slot = int(player - players);
		if (slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && player->cls != nullptr && !(flags4 & MF4_NOSKIN) &&
			curstate != nullptr && spawnState != nullptr && curstate->sprite == spawnState->sprite && PlayerSkins.Size() > 0)
		{
			// The skin number is outside input in a savegame: one the loaded
			// skins do not have shows the first.
			const int skin = player->userinfo.GetSkin();
			sprite = PlayerSkins[skin >= 0 && unsigned(skin) < PlayerSkins.Size() ? unsigned(skin) : 0].sprite;
		}
		if (Speed == 0 && classDefaults != nullptr)
		{
			Speed = classDefaults->Speed;
		}
	}
	Prev = pos;
	PrevRotation = Angles;
	PrevSectorGroup = Sector != nullptr ? Sector->PortalGroup : 0;
	PrevFieldOfView = player != nullptr ? player->FOV : CameraFOV;
	const int oldlevel = waterlevel;
	MeasureWaterDepth(this, false);
	if (player != nullptr)
	{
		PlayDiveOrSurfaceSounds(oldlevel);
	}
}

void DViewPosition::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	SerializeVector(arc, "offset", Offset, nullptr);
	::Serialize(arc, "flags", Flags, nullptr);
}

namespace
{

// A model by the two names that find it again: an index means nothing in
// another session, and a model that is gone comes back as -1.
void SerializeModelID(FSerializer& arc, const char* key, int& modelID)
{
	if (arc.isWriting())
	{
		FString path, file;
		if (modelID >= 0 && ModelIdentity(modelID, &path, &file) && arc.BeginObject(key))
		{
			Serialize(arc, "first", path, nullptr);
			Serialize(arc, "second", file, nullptr);
			arc.EndObject();
		}
		return;
	}
	modelID = -1;
	if (arc.BeginObject(key))
	{
		FString path, file;
		Serialize(arc, "first", path, nullptr);
		Serialize(arc, "second", file, nullptr);
		arc.EndObject();
		modelID = FindModel(path.GetChars(), file.GetChars());
	}
}

void SerializeTextures(FSerializer& arc, const char* key, TArray<FTextureID>& textures)
{
	Serialize(arc, key, textures, static_cast<TArray<FTextureID>*>(nullptr));
}

void SerializeModelAnim(FSerializer& arc, const char* key, DActorModelData::ModelAnim& animation)
{
	if (!arc.BeginObject(key))
	{
		return;
	}
	Serialize(arc, "firstFrame", animation.firstFrame, nullptr);
	Serialize(arc, "lastFrame", animation.lastFrame, nullptr);
	Serialize(arc, "loopFrame", animation.loopFrame, nullptr);
	Serialize(arc, "startFrame", animation.startFrame, nullptr);
	Serialize(arc, "flags", animation.flags, nullptr);
	Serialize(arc, "framerate", animation.framerate, nullptr);
	Serialize(arc, "startTic", animation.startTic, nullptr);
	Serialize(arc, "switchOffset", animation.switchOffset, nullptr);
	arc.EndObject();
}

void SerializePreviousFrame(FSerializer& arc, const char* key, DActorModelData::ModelAnimFrame& frame)
{
	if (!arc.BeginObject(key))
	{
		return;
	}
	if (arc.isWriting())
	{
		if (const auto* interp = std::get_if<DActorModelData::ModelAnimFrameInterp>(&frame))
		{
			FString type = "interp";
			DActorModelData::ModelAnimFrameInterp copy = *interp;
			Serialize(arc, "type", type, nullptr);
			Serialize(arc, "inter", copy.inter, nullptr);
			Serialize(arc, "frame1", copy.frame1, nullptr);
			Serialize(arc, "frame2", copy.frame2, nullptr);
		}
		else if (std::holds_alternative<DActorModelData::ModelAnimFramePrecalculatedIQM>(frame) ||
			std::holds_alternative<std::monostate>(frame))
		{
			// Precalculated poses are rebuilt on demand, never saved.
			FString type = "null";
			Serialize(arc, "type", type, nullptr);
		}
		arc.EndObject();
		return;
	}
	if (arc.HasKey("firstFrame"))
	{
		// An older form stored the animation here; it starts over.
		frame = std::monostate();
		arc.EndObject();
		return;
	}
	FString type = "null";
	Serialize(arc, "type", type, nullptr);
	if (type.Compare("null") == 0 || type.Compare("precalcIQM") == 0)
	{
		frame = std::monostate();
	}
	else if (type.Compare("interp") == 0)
	{
		DActorModelData::ModelAnimFrameInterp interp{ -1.f, -1, -1 };
		Serialize(arc, "inter", interp.inter, nullptr);
		Serialize(arc, "frame1", interp.frame1, nullptr);
		Serialize(arc, "frame2", interp.frame2, nullptr);
		frame = interp;
	}
	arc.EndObject();
}

} // namespace

void DActorModelData::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	PClass* definition = modelDef;
	::Serialize(arc, "modelDef", definition, nullptr);
	modelDef = definition;

	unsigned count = models.Size();
	if (arc.isWriting() ? count > 0 && arc.BeginArray("models") : arc.BeginArray("models"))
	{
		if (arc.isReading())
		{
			count = arc.ArraySize();
			models.Clear();
			models.Resize(count);
		}
		for (unsigned i = 0; i < count; i++)
		{
			if (arc.BeginObject(nullptr))
			{
				SerializeModelID(arc, "model", models[i].modelID);
				SerializeTextures(arc, "surfaceSkinIDs", models[i].surfaceSkinIDs);
				arc.EndObject();
			}
		}
		arc.EndArray();
	}
	SerializeTextures(arc, "skinIDs", skinIDs);

	count = animationIDs.Size();
	if (arc.isWriting() ? count > 0 && arc.BeginArray("animationIDs") : arc.BeginArray("animationIDs"))
	{
		if (arc.isReading())
		{
			count = arc.ArraySize();
			animationIDs.Clear();
			animationIDs.Resize(count);
		}
		for (unsigned i = 0; i < count; i++)
		{
			if (arc.BeginObject(nullptr))
			{
				SerializeModelID(arc, "model", animationIDs[i].id);
				arc.EndObject();
			}
			else if (arc.isReading())
			{
				animationIDs[i].id = -1;
			}
		}
		arc.EndArray();
	}
	::Serialize(arc, "modelFrameGenerators", modelFrameGenerators, static_cast<TArray<int>*>(nullptr));
	::Serialize(arc, "flags", flags, nullptr);
	::Serialize(arc, "overrideFlagsSet", overrideFlagsSet, nullptr);
	::Serialize(arc, "overrideFlagsClear", overrideFlagsClear, nullptr);
	SerializeModelAnim(arc, "curAnim", curAnim);
	SerializePreviousFrame(arc, "prevAnim", prevAnim);
}
