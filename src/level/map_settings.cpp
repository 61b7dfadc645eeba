// The level's settings for a map, copied from its MAPINFO record over the
// server's settings when a map is loaded (FLevelLocals::Init).
#include <cfloat>
#include <strings.h>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/level_object.h"
#include "level/mapinfo/level_info.h"
#include "level/particles.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

// Reads a setting that another part of the engine declares, by name, so
// that the load does not depend on which part that is; the default when
// nothing declares it.
double SettingFloat(const char* name, double fallback)
{
	FBaseCVar* variable = FindCVar(name, nullptr);
	if (variable == nullptr) return fallback;
	return FBaseCVar::ToFloat(variable->GetGenericRep(ECVarType::Float), ECVarType::Float);
}

bool SettingBool(const char* name, bool fallback)
{
	FBaseCVar* variable = FindCVar(name, nullptr);
	if (variable == nullptr) return fallback;
	return FBaseCVar::ToBool(variable->GetGenericRep(ECVarType::Bool), ECVarType::Bool);
}

// MAPINFO stores gravity with the largest double for "none".
double MapGravity(double value)
{
	return value == DBL_MAX ? 0 : double(float(value) * 35 / 35);
}

void RunCompatibilityCallback(FBaseCVar& variable, void (FLevelLocals::*apply)())
{
	if (variable.InCallback()) return;
	if (variable.GetCallback() != nullptr)
	{
		variable.GetCallback()(variable);
	}
	else if (::Level != nullptr)
	{
		(::Level->*apply)();
	}
}

}

void FLevelLocals::Init()
{
	P_InitParticles(this);
	P_ClearParticles(this);

	gravity = double(float(SettingFloat("sv_gravity", 800)) * 35 / 35);
	aircontrol = SettingFloat("sv_aircontrol", 0.00390625);
	AirControlChanged();
	teamdamage = SettingFloat("teamdamage", 0);
	flags = 0;
	flags2 = 0;
	flags3 = 0;
	ImpactDecalCount = 0;
	frozenstate = 0;

	info = FindLevelInfo(MapName.GetChars(), true);

	skyspeed1 = info->skyspeed1;
	skyspeed2 = info->skyspeed2;
	skytexture1 = TexMan.GetTextureID(info->SkyPic1.GetChars(), TexUse_Wall, TEXMAN_Overridable | TEXMAN_ReturnFirst);
	skytexture2 = TexMan.GetTextureID(info->SkyPic2.GetChars(), TexUse_Wall, TEXMAN_Overridable | TEXMAN_ReturnFirst);
	fadeto = uint32_t(info->FadeTo);
	cdtrack = info->cdtrack;
	cdid = info->CdId;
	fromsnapshot = false;
	completed = false;
	if (fadeto == 0 && strncasecmp(info->FadeTable.GetChars(), "COLORMAP", 8) != 0) flags |= LEVEL_HASFADETABLE;

	globalcolormap = int8_t(R_ColormapNumForName(info->Colormap.GetChars()));
	airsupply = info->airsupply * 35;
	outsidefog = uint32_t(info->OutsideFog);
	vertwallshade = int8_t(info->VertWallShade * 2);
	horizwallshade = int8_t(info->HorizWallShade * 2);

	if (info->gravity != 0) gravity = MapGravity(info->gravity);
	if (info->aircontrol != 0) aircontrol = info->aircontrol;
	if (info->teamdamage != 0) teamdamage = info->teamdamage;
	AirControlChanged();

	const cluster_info_t* clus = FindClusterInfo(info->cluster);
	partime = info->partime;
	sucktime = info->sucktime;
	cluster = info->cluster;
	clusterflags = clus != nullptr ? clus->flags : 0;
	flags |= info->flags;
	flags2 |= info->flags2;
	flags3 |= info->flags3;
	levelnum = info->levelnum;
	LightningSound = info->LightningSound;
	Music = info->Music;
	musicorder = info->musicorder;
	MusicVolume = 1.f;
	hasheightsecs = false;

	LevelName = info->LookupLevelName();
	NextMap = info->NextMap;
	NextSecretMap = info->NextSecretMap;
	F1Pic = info->F1Pic;
	AuthorName = info->AuthorName;
	hazardcolor = uint32_t(info->HazardColor);
	hazardflash = uint32_t(info->HazardFlash);
	fogdensity = info->fogdensity;
	outsidefogdensity = info->outsidefogdensity;
	skyfog = info->skyfog;
	deathsequence = info->deathsequence;
	pixelstretch = info->pixelstretch;

	RunCompatibilityCallback(*compatflags.get(), &FLevelLocals::ApplyCompatibility);
	RunCompatibilityCallback(*compatflags2.get(), &FLevelLocals::ApplyCompatibility2);

	defaultenvironment = info->DefaultEnvironment;
	brightfog = info->BrightFog >= 0 ? info->BrightFog != 0 : SettingBool("gl_brightfog", false);
	lightadditivesurfaces =
		info->LightAdditiveSurfaces >= 0 ? info->LightAdditiveSurfaces != 0 : SettingBool("gl_lightadditivesurfaces", false);
	notexturefill = info->NoTextureFill >= 0 ? info->NoTextureFill != 0 : SettingBool("gl_notexturefill", false);
}
