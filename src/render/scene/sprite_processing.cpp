// Turning an actor into a sprite draw item: whether it is drawn at all for
// this view, which frame, where its quad lies, its light, colours, style and
// alpha. Runs on the traversal worker when the traversal is threaded, so it
// builds fake-flat copies into its own record and never writes shared scene
// state.

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/light_buffer.h"
#include "models/models.h"
#include "render/scene/portal.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/sprite.h"
#include "render/scene/sprite_lights.h"
#include "render/scene/surface_lights.h"
#include "render/scene/surface_queries.h"
#include "render/scene/vanilla_translucency.h"
#include "render/scene/view_queries.h"
#include "render/scene/view_setup.h"
#include "textures/sprite_frames.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/world_links.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/sprites.h"
#include "draw2d/video.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_settings.h"
#include "render/scene/sprite_settings.h"
#include "render/scene/view_settings.h"

namespace
{

constexpr double OpaqueAlpha = 0.9999999;

bool IsSkyCeiling(const sector_t* sector)
{
	return sector->GetTexture(sector_t::ceiling) == skyflatnum;
}

// The light sprites in the sector take: its ceiling's under a sky, else its
// floor's.
int SectorSpriteLight(const sector_t* sector)
{
	return IsSkyCeiling(sector) ? sector->GetCeilingLight() : sector->GetFloorLight();
}

// Whether a linked portal in the plane lets things through.
bool PortalIsOpen(const sector_t* sector, int plane)
{
	return !PortalBlocksMovement(sector, plane);
}

int ClampToLightRange(int level)
{
	return std::clamp(level, 0, 255);
}

// The actor faces the camera by the rule the blending decision uses (the
// geometry has its own rule).
bool FacesCameraForBlend(const AActor* thing)
{
	if (hw_force_cambbpref)
	{
		return gl_billboard_faces_camera;
	}
	return (gl_billboard_faces_camera && !(thing->renderflags2 & RF2_BILLBOARDNOFACECAMERA)) ||
		(thing->renderflags2 & RF2_BILLBOARDFACECAMERA);
}

bool IsInventory(const AActor* thing)
{
	return IsOfClassNamed(thing, FName("Inventory"));
}

// Whether a picture standing for a whole rotation set is mirrored at the
// angle: eight-rotation sets turn by half a slot more than sixteen-rotation
// ones.
bool SpriteRotationMirrors(int rotationSet, uint32_t angle)
{
	if (unsigned(rotationSet) >= SpriteFrameRecords.Size())
	{
		return false;
	}
	const SpriteFrameRecord& record = SpriteFrameRecords[unsigned(rotationSet)];
	const uint32_t slot = record.Texture[0] == record.Texture[1] ? (angle + 0x90000000u) >> 28 : (angle + 0x88000000u) >> 28;
	return ((record.Flip >> slot) & 1) != 0;
}

bool ViewIsInMirror(const HWDrawInfo* di)
{
	return di->currentPortal != nullptr && (portalState.mirrorCount > 0 || portalState.planeMirrorCount > 0);
}

// The first tests of the drawing of an actor, before its place is known:
// it has a picture, the player may see it, its angle masks let the view
// through, it is visible in its style (or stealthy to a view that sees
// stealth) and the renderer has what it needs.
bool ShownInView(const AActor* thing, const FRenderViewpoint& vp, bool pictureOverride, bool stealthVision)
{
	if ((thing->sprite == 0 && !pictureOverride) || !thing->IsVisibleToPlayer() ||
		((thing->renderflags & RF_MASKROTATION) && !thing->IsInsideVisibleAngles()))
	{
		return false;
	}
	if ((thing->renderflags & RF_INVISIBLE) || !thing->RenderStyle.IsVisible(thing->Alpha))
	{
		if (!(thing->flags & MF_STEALTH) || !stealthVision || thing == vp.camera)
		{
			return false;
		}
	}
	if (!r_debug_disable_vis_filter && (thing->RenderRequired & ~r_renderercaps) != 0)
	{
		return false;
	}
	if ((thing->RenderHidden & r_renderercaps) != 0)
	{
		return false;
	}
	return true;
}

// The viewer's own body, or what stands for it, is not drawn: in the view
// of a mirror or not as the actor's flags ask, at the camera's place, in a
// ceiling portal above the camera, or too near an actor seen only from afar.
bool HiddenFromViewer(const HWDrawInfo* di, AActor* thing, int throughPortal, const TVector2<double>& portalShift)
{
	const FRenderViewpoint& vp = di->view;
	const double ticFrac = vp.TicFrac;

	AActor* viewmaster = thing;
	if (thing->flags8 & MF8_MASTERNOSEE)
	{
		AActor* master = thing->master.Get();
		if (master != nullptr && IsBeingDestroyed(master))
		{
			thing->master = nullptr;
			master = nullptr;
		}
		if (master != nullptr)
		{
			viewmaster = master;
		}
	}

	const bool inMirror = ViewIsInMirror(di);
	if (((thing->renderflags2 & RF2_INVISIBLEINMIRRORS) && inMirror) ||
		((thing->renderflags2 & RF2_ONLYVISIBLEINMIRRORS) && !inMirror))
	{
		return true;
	}

	if (viewmaster == vp.camera && !vp.ShowViewer)
	{
		if (vp.HideCameraSprite)
		{
			return true;
		}
		TVector3<double> masterpos = viewmaster->pos;
		if (throughPortal == 1)
		{
			masterpos.X += portalShift.X;
			masterpos.Y += portalShift.Y;
		}
		if (std::fabs(masterpos.X - vp.ActorPos.X) < 2 && std::fabs(masterpos.Y - vp.ActorPos.Y) < 2)
		{
			return true;
		}
		// A camera standing in a ceiling portal would show its own body
		// through it.
		sector_t* masterSector = viewmaster->Sector;
		if (masterSector != nullptr && PortalIsOpen(masterSector, sector_t::ceiling))
		{
			const double portalZ = PortalPlaneZ(masterSector, sector_t::ceiling);
			const double top = viewmaster->player != nullptr
				? std::max(viewmaster->player->viewz, viewmaster->pos.Z + viewmaster->Height) + 1
				: viewmaster->pos.Z + viewmaster->Height;
			if (viewmaster->pos.Z < portalZ && top >= portalZ)
			{
				return true;
			}
		}
	}

	if (viewmaster->renderflags & RF_MAYBEINVISIBLE)
	{
		TVector3<double> masterpos = (viewmaster->renderflags & RF_DONTINTERPOLATE)
			? viewmaster->pos
			: viewmaster->Prev + (viewmaster->pos - viewmaster->Prev) * ticFrac;
		if (throughPortal == 1)
		{
			masterpos.X += portalShift.X;
			masterpos.Y += portalShift.Y;
		}
		if (std::fabs(masterpos.X - vp.Pos.X) < 32 && std::fabs(masterpos.Y - vp.Pos.Y) < 32)
		{
			return true;
		}
	}
	return false;
}

bool HidesFreshMissile(AActor* thing, const TVector3<double>& thingpos, const FRenderViewpoint& vp)
{
	if ((thing->flags & MF_MISSILE) && !(thing->flags7 & MF7_FLYCHEAT))
	{
		// A missile just fired by the viewer would fill the screen for a few
		// frames; it stays hidden until it has left the shooter's radius.
		AActor* shooter = thing->target.Get();
		if (shooter != nullptr && shooter == vp.camera && thing->Vel.Length() >= shooter->radius / 2)
		{
			const double clip = std::clamp(thing->Speed, shooter->radius, shooter->radius * 2);
			if ((thingpos - vp.Pos).LengthSquared() < clip * clip)
			{
				return true;
			}
		}
		thing->flags7 |= MF7_FLYCHEAT;
	}
	return false;
}

} // namespace

DRotator DrawnAngles(const AActor* thing, double ticFrac)
{
	if (!(thing->renderflags & RF_INTERPOLATEANGLES))
	{
		return thing->Angles;
	}
	// Each angle takes the short way round from the previous tic's.
	auto lerp = [ticFrac](DAngle previous, DAngle current) {
		const double delta = DAngle::fromBam(int32_t(DegreesToBAM(current.Degrees() - previous.Degrees()))).Degrees();
		return DAngle::fromDeg(previous.Degrees() + delta * ticFrac);
	};
	return DRotator(lerp(thing->PrevRotation.Pitch, thing->Angles.Pitch), lerp(thing->PrevRotation.Yaw, thing->Angles.Yaw),
		lerp(thing->PrevRotation.Roll, thing->Angles.Roll));
}

PalEntry DecolorizedLight(PalEntry color)
{
	const int grey = (2 * (color.r + color.g + color.b) + 765) / 9;
	return PalEntry(color.a, uint8_t(grey), uint8_t(grey), uint8_t(grey));
}

void HWSprite::Process(HWDrawInfo* di, AActor* thing, sector_t* sector, area_t area, int throughPortal,
	bool spriteShadow)
{
	// Nothing of an earlier use may leak into this one: a voxel-type sprite
	// without a model frame keeps whatever corners the record holds.
	*this = HWSprite();
	if (thing == nullptr)
	{
		return;
	}
	LogSceneCall(ESceneCall::Sprite, thing->subsector != nullptr ? thing->subsector->subsectornum : -1, sector, nullptr);
	const FRenderViewpoint& vp = di->view;
	FLevelLocals* level = di->level != nullptr ? di->level : thing->Level;

	const bool pictureOverride = thing->picnum.isValid();
	const bool stealthVision = (di->fullbrightFlags & 4) != 0;
	if (!ShownInView(thing, vp, pictureOverride, stealthVision))
	{
		return;
	}

	int spritenum = thing->sprite;
	TVector2<double> spriteScale = thing->Scale;
	if (thing->player != nullptr)
	{
		P_CheckPlayerSprite(thing, spritenum, spriteScale);
	}

	const double ticFrac = vp.TicFrac;
	TVector3<double> thingpos = (thing->renderflags & RF_DONTINTERPOLATE)
		? thing->pos
		: thing->Prev + (thing->pos - thing->Prev) * ticFrac;
	TVector2<double> portalShift(0, 0);
	if (throughPortal == 1 && level != nullptr && thing->Sector != nullptr)
	{
		const DVector2 shift = level->Displacement(thing->Sector->PortalGroup, sector->PortalGroup);
		portalShift = TVector2<double>(shift.X, shift.Y);
		thingpos.X += portalShift.X;
		thingpos.Y += portalShift.Y;
	}

	if (HiddenFromViewer(di, thing, throughPortal, portalShift))
	{
		return;
	}

	if (!pictureOverride)
	{
		modelFrame = FindModelFrame(thing, spritenum, thing->frame, (thing->flags & MF_DROPPED) != 0);
		modelFrameFlags = modelFrame != nullptr ? int(modelFrame->getFlags(LiveModelData(thing))) : 0;
	}

	if (modelFrame == nullptr && std::fabs(thingpos.X - vp.Pos.X) < 2 && std::fabs(thingpos.Y - vp.Pos.Y) < 2 &&
		vp.Pos.Z >= thingpos.Z - 2 && vp.Pos.Z <= thingpos.Z + thing->Height + 2 && !thing->Vel.isZero())
	{
		return;
	}

	if (HidesFreshMissile(thing, thingpos, vp))
	{
		return;
	}

	if (throughPortal != 2 && di->clipPortal != nullptr && !di->clipPortal->ClipPoint(thingpos.XY()))
	{
		return;
	}

	angles = DrawnAngles(thing, ticFrac);

	sector_t copy;
	sector_t* rendersector = sector;
	if (throughPortal == 0 && thing->Sector != nullptr && thing->Sector->sectornum != sector->sectornum)
	{
		rendersector = hw_FakeFlat(thing->Sector, area, false, &copy);
	}

	topClip = PortalIsOpen(rendersector, sector_t::ceiling) ? float(PortalPlaneZ(rendersector, sector_t::ceiling))
															: NoTopClip;
	bottomClip = PortalIsOpen(rendersector, sector_t::floor) ? float(PortalPlaneZ(rendersector, sector_t::floor))
															 : NoBottomClip;

	const uint32_t spritetype = thing->renderflags & SpriteTypeMask;
	PlaceOrigin(thing, thingpos, level, ticFrac, spritetype, spriteShadow);

	if (modelFrame != nullptr && spriteShadow)
	{
		return;
	}

	if (modelFrame != nullptr)
	{
		x1 = x2 = x;
		y1 = y2 = y;
		z1 = z2 = z;
		texture = nullptr;
	}
	else if (!SetPictureAndQuad(vp, thing, thingpos, spritenum, spriteScale, pictureOverride, spritetype, level,
				 spriteShadow))
	{
		return;
	}

	depth = float((x - vp.Pos.X) * vp.TanCos + (y - vp.Pos.Y) * vp.TanSin);
	if (thing->renderflags2 & RF2_ISOMETRICSPRITES)
	{
		depth = float(depth * vp.PitchCos - vp.PitchSin * z2);
	}
	if (spriteShadow)
	{
		depth += 1.f / 65536.f;
	}

	if (gl_spriteclip == -1 && spritetype == SpriteTypeFace && modelFrame == nullptr)
	{
		PullTowardsEye(vp, thing, thingpos);
	}

	SetLightAndColors(di, thing, rendersector, area, level, thingpos);
	SetStyleAndAlpha(di, thing, stealthVision, spriteShadow, thingpos);
	if (alpha == 0)
	{
		return;
	}

	actor = thing;
	sortIndex = spriteShadow ? -1 : int(thing->spawnorder);
	particle = nullptr;

	lightList = nullptr;
	if (thing->Sector != nullptr && thing->Sector->e != nullptr && thing->Sector->e->lightList.Size() > 0 &&
		!FullbrightScene(di) && !fullbright && renderStyle.operation != STYLEOP_Shadow &&
		renderStyle.operation != STYLEOP_RevSub)
	{
		lightList = &thing->Sector->e->lightList;
	}

	Submit(di, styleClass != StyleSolid);
}

void HWSprite::PlaceOrigin(const AActor* thing, const TVector3<double>& thingpos, const FLevelLocals* level,
	double ticFrac, uint32_t spritetype, bool spriteShadow)
{
	x = float(thingpos.X + thing->WorldOffset.X);
	y = float(thingpos.Y + thing->WorldOffset.Y);
	z = float(thingpos.Z + thing->WorldOffset.Z);
	if (spritetype == SpriteTypeFace)
	{
		z -= float(thing->Floorclip);
	}
	if (spriteShadow)
	{
		z = float(thing->floorz);
	}
	else if (thing->flags2 & MF2_FLOATBOB)
	{
		const double phase = thing->FloatBobPhase + (level != nullptr ? level->maptime : 0) * thing->FloatBobFactor + ticFrac;
		z += float(8 * thing->FloatBobStrength * DAngle::fromDeg(phase * (360. / 64.)).Sin());
	}
}

bool HWSprite::SetPictureAndQuad(const FRenderViewpoint& vp, AActor* thing, const TVector3<double>& thingpos,
	int spritenum, const TVector2<double>& spriteScale, bool pictureOverride, uint32_t spritetype,
	const FLevelLocals* level, bool spriteShadow)
{
	const double viewVecX = vp.ViewVector.X, viewVecY = vp.ViewVector.Y;
	const DAngle ang = vp.IsOrtho() ? vp.Angles.Yaw
									: DAngle::fromDeg(std::atan2(thingpos.Y - vp.Pos.Y, thingpos.X - vp.Pos.X) * (180. / M_PI));
	const DAngle yaw = thing->Angles.Yaw;
	bool mirror = false;
	FTextureID patch;
	if (!pictureOverride)
	{
		DAngle spriteAngle = DAngle::fromDeg(0);
		int rotation = 0;
		if (!(thing->renderflags & RF_FLATSPRITE) || (thing->flags7 & MF7_SPRITEANGLE))
		{
			spriteAngle = (thing->flags7 & MF7_SPRITEANGLE) ? thing->SpriteAngle
															: ang - (angles.Yaw + thing->SpriteRotation);
			rotation = -1;
		}
		if (unsigned(spritenum) >= SpriteDefinitions.Size())
		{
			return false;
		}
		patch = SpriteDefinitions[unsigned(spritenum)].GetSpriteFrame(thing->frame, rotation,
			spriteAngle.Degrees(), &mirror, (thing->renderflags & RF_SPRITEFLIP) != 0);
		if (patch.GetIndex() <= 0)
		{
			return false;
		}
	}
	else
	{
		patch = thing->picnum;
		FGameTexture* animated = ValidWallTexture(patch, true);
		if (animated == nullptr)
		{
			return false;
		}
		patch = animated->GetID();
		if (animated->GetRotations() != 0xFFFF)
		{
			// The yaw and rotation are taken off twice here; sprites made
			// for this look right only so.
			const DAngle r = (thing->flags7 & MF7_SPRITEANGLE)
				? thing->SpriteAngle
				: (ang - (angles.Yaw + thing->SpriteRotation)) - (yaw + thing->SpriteRotation);
			mirror = SpriteRotationMirrors(animated->GetRotations(), r.BAMs());
		}
	}

	texture = ValidWallTexture(patch, false);
	if (texture == nullptr)
	{
		return false;
	}
	if (texture->GetSpriteInfo() == nullptr)
	{
		texture->SetupSpriteData();
	}
	const SpriteRectInfo& entry = texture->GetSpriteInfo()[spritetype == SpriteTypeFace ? 1 : 0];

	offsetX = float((thing->renderflags2 & RF2_FLIPSPRITEOFFSETX) ? thing->SpriteOffset.X : -thing->SpriteOffset.X);
	offsetY = float((thing->renderflags2 & RF2_FLIPSPRITEOFFSETY) ? thing->SpriteOffset.Y : -thing->SpriteOffset.Y);

	vt = entry.RangeV[0];
	vb = entry.RangeV[1];
	if (thing->renderflags & RF_YFLIP)
	{
		std::swap(vt, vb);
	}
	bool xflip = (thing->renderflags & RF_XFLIP) != 0;
	if (thing->renderflags & RF_SPRITEFLIP)
	{
		xflip = !xflip;
	}
	FloatRect r = entry.SpriteRect;
	if (mirror == xflip)
	{
		ul = entry.RangeU[1];
		ur = entry.RangeU[0];
	}
	else
	{
		ul = entry.RangeU[0];
		ur = entry.RangeU[1];
		r.left = -(r.width + r.left);
	}

	// Isometric views would sink a sprite into the floor it stands on;
	// it is stretched and tilted to stand up in the picture.
	thing->IsoYScale = 1;
	thing->IsoRotation = float(vp.Angles.Pitch.Degrees());
	double isoScale = 1;
	if (thing->renderflags2 & RF2_ISOMETRICSPRITES)
	{
		const double pitchSin = vp.PitchSin, pitchCos = vp.PitchCos;
		const double floorDistance = thing->radius * vp.EdgeScale - 0.5 * r.width * vp.EdgeSlope;
		const double s = r.height != 0 ? floorDistance / r.height : 0;
		const double scale = std::sqrt(std::max(1 + s * s - 2 * pitchSin * s, 0.));
		if (thing->radius > 0 && scale > std::fabs(pitchCos))
		{
			isoScale = scale / std::max(std::fabs(pitchCos), 0.01);
			thing->IsoYScale = float(isoScale);
			thing->IsoRotation = float(std::asin(std::clamp(s / scale, -1., 1.)) * (180. / M_PI));
		}
	}

	r.left *= float(spriteScale.X);
	r.width *= float(spriteScale.X);
	const float yScale = float(spriteScale.Y * isoScale * (spriteShadow ? 0.15 : 1.));
	r.top *= yScale;
	r.height *= yScale;
	if ((thing->renderflags & RF_ROLLSPRITE || thing->renderflags2 & RF2_SQUAREPIXELS) &&
		!(thing->renderflags2 & RF2_STRETCHPIXELS) && level != nullptr)
	{
		const float stretch = std::sqrt(level->pixelstretch);
		r.left *= stretch;
		r.width *= stretch;
		r.top /= stretch;
		r.height /= stretch;
	}
	z1 = z - r.top;
	z2 = z1 - r.height;

	// The scales go in a second time here, as sprites clipped by this
	// have always been measured.
	const float spriteHeight = float(r.height * spriteScale.Y * isoScale);
	if (spriteHeight > 0 && spritetype == SpriteTypeFace && gl_spriteclip > 0)
	{
		PerformSpriteClipAdjustment(thing, thingpos.XY(), spriteHeight);
	}

	const float left = r.left, right = r.left + r.width;
	switch (spritetype)
	{
	case SpriteTypeFace:
		x1 = float(x + right * viewVecY);
		y1 = float(y - right * viewVecX);
		x2 = float(x + left * viewVecY);
		y2 = float(y - left * viewVecX);
		if (thing->renderflags2 & RF2_ISOMETRICSPRITES)
		{
			const double back = thing->radius * 1.4142135;
			x1 -= float(back * viewVecX);
			x2 -= float(back * viewVecX);
			y1 -= float(back * viewVecY);
			y2 -= float(back * viewVecY);
		}
		break;
	case SpriteTypeFlat:
		x1 = x - right;
		x2 = x - left;
		y1 = y + r.top + r.height;
		y2 = y + r.top;
		z1 += offsetY;
		z2 += offsetY;
		break;
	case SpriteTypeWall:
	{
		const double c = yaw.Cos(), s = yaw.Sin();
		x1 = float(x - right * s);
		y1 = float(y + right * c);
		x2 = float(x - left * s);
		y2 = float(y + left * c);
		break;
	}
	default:
		break;
	}
	return true;
}

void HWSprite::PullTowardsEye(const FRenderViewpoint& vp, const AActor* thing, const TVector3<double>& thingpos)
{
	// Pulls a sprite that would stick through floor or ceiling towards
	// the eye until it fits.
	double minimum = std::clamp(double(r_spriteclipanamorphicminbias), 0.3, 1.0);
	const double distance = std::hypot(vp.Pos.X - thingpos.X, vp.Pos.Y - thingpos.Y);
	if (!r_debug_nolimitanamorphoses && distance > 0)
	{
		minimum = std::max(minimum, 1 - thing->radius / distance);
	}
	double bottomFactor = 1, topFactor = 1;
	sector_t* viewSector = vp.ViewSector;
	if (viewSector != nullptr && thing->Sector != nullptr)
	{
		const double viewFloor = viewSector->floorplane.ZatPoint(vp.Pos.X, vp.Pos.Y);
		const double viewCeiling = viewSector->ceilingplane.ZatPoint(vp.Pos.X, vp.Pos.Y);
		if (z2 < vp.Pos.Z && viewFloor < vp.Pos.Z)
		{
			const double thingFloor =
				thing->Sector->floorplane.ZatPoint(thing->pos.X, thing->pos.Y) - thing->Floorclip;
			bottomFactor = std::min((viewFloor - vp.Pos.Z) / (z2 - vp.Pos.Z), (thingFloor - vp.Pos.Z) / (z2 - vp.Pos.Z));
		}
		if (z1 > vp.Pos.Z && viewCeiling > vp.Pos.Z)
		{
			const double thingCeiling = thing->Sector->ceilingplane.ZatPoint(thingpos.X, thingpos.Y);
			topFactor = std::min((viewCeiling - vp.Pos.Z) / (z1 - vp.Pos.Z), (thingCeiling - vp.Pos.Z) / (z1 - vp.Pos.Z));
		}
	}
	if (thing->waterlevel == 1 || thing->waterlevel == 2)
	{
		bottomFactor = topFactor = 1;
	}
	const float f = float(std::clamp(std::min(topFactor, bottomFactor), minimum, 1.0));
	auto pull = [f](float& coordinate, double eye) { coordinate = float(f * coordinate + (1 - f) * eye); };
	pull(x1, vp.Pos.X);
	pull(y1, vp.Pos.Y);
	pull(z1, vp.Pos.Z);
	pull(x2, vp.Pos.X);
	pull(y2, vp.Pos.Y);
	pull(z2, vp.Pos.Z);
}

void HWSprite::SetLightAndColors(HWDrawInfo* di, const AActor* thing, sector_t* rendersector, area_t area,
	const FLevelLocals* level, const TVector3<double>& thingpos)
{
	fullbright = (thing->flags5 & MF5_BRIGHT) ||
		((thing->renderflags & RF_FULLBRIGHT) && (texture == nullptr || !(texture->GetFlags() & GTex_DisableFullbright)));
	if (fullbright)
	{
		lightLevel = 255;
	}
	else
	{
		int light = SectorSpriteLight(rendersector);
		if (thing->flags8 & MF8_ADDLIGHTLEVEL)
		{
			light += thing->LightLevel;
		}
		else if (thing->LightLevel >= 0)
		{
			light = thing->LightLevel;
		}
		lightLevel = ClampToLightRange(light);
	}
	fogLevel = uint8_t(ClampToLightRange(rendersector->lightlevel));
	lightLevel = rendersector->CheckSpriteGlow(lightLevel, DVector3(thingpos.X, thingpos.Y, thingpos.Z));

	thingColor = (thing->RenderStyle.flags & STYLEF_ColorIsFixed) ? PalEntry(thing->fillcolor) : PalEntry(0xffffff);
	thingColor.a = 255;

	if (FullbrightScene(di))
	{
		colormap = FColormap();
		colormap.LightColor = 0xffffff;
	}
	else
	{
		colormap = rendersector->Colormap;
		if (fullbright)
		{
			if (rendersector == thing->Sector || area != area_below)
			{
				colormap.LightColor = 0xffffff;
			}
			else
			{
				const PalEntry c(colormap.LightColor);
				colormap.LightColor =
					PalEntry(uint8_t((3 * c.r + 255) / 4), uint8_t((3 * c.g + 255) / 4), uint8_t((3 * c.b + 255) / 4));
			}
		}
		else if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
		{
			colormap.LightColor = DecolorizedLight(PalEntry(colormap.LightColor));
		}
	}
}

void HWSprite::SetStyleAndAlpha(HWDrawInfo* di, const AActor* thing, bool stealthVision, bool spriteShadow,
	const TVector3<double>& thingpos)
{
	shaderOverride = -1;
	translation = int(thing->Translation);
	alpha = float(thing->Alpha);
	styleClass = StyleNormal;
	renderStyle = thing->RenderStyle;
	// The enhanced light amplification draws monsters, missiles, corpses and
	// items inverted.
	if (FullbrightScene(di) && (di->fullbrightFlags & 2) &&
		(IsInventory(thing) || (thing->flags3 & MF3_ISMONSTER) || (thing->flags & (MF_MISSILE | MF_CORPSE))))
	{
		renderStyle.flags |= STYLEF_InvertSource;
	}

	if (renderStyle.operation >= STYLEOP_Fuzz && renderStyle.operation <= STYLEOP_FuzzOrRevSub)
	{
		renderStyle.CheckFuzz();
		if (renderStyle.operation == STYLEOP_Fuzz)
		{
			if (gl_fuzztype == 0 || (renderStyle.flags & STYLEF_InvertSource))
			{
				renderStyle.operation = STYLEOP_Shadow;
			}
			else
			{
				const uint8_t styleFlags = renderStyle.flags;
				renderStyle = LegacyRenderStyles[STYLE_Translucent];
				renderStyle.flags |= styleFlags & STYLEF_InvertSource;
				shaderOverride = FirstFuzzShader + gl_fuzztype;
				alpha = 0.99f;
				styleClass = StyleNoAlphaTest;
			}
		}
	}
	if (renderStyle.flags & STYLEF_TransSoulsAlpha)
	{
		alpha = transsouls;
	}
	else if (renderStyle.flags & STYLEF_Alpha1)
	{
		alpha = 1;
	}

	if (UseVanillaTransparency() && (thing->renderflags & RF_ORVIKTRANS))
	{
		alpha = 1;
		renderStyle.operation = STYLEOP_Add;
		renderStyle.sourceFactor = STYLEALPHA_One;
		renderStyle.destFactor = STYLEALPHA_Zero;
	}

	const bool plainFactors = (renderStyle.sourceFactor == STYLEALPHA_One && renderStyle.destFactor == STYLEALPHA_Zero) ||
		(renderStyle.sourceFactor == STYLEALPHA_Src && renderStyle.destFactor == STYLEALPHA_InvSrc);
	if (alpha >= OpaqueAlpha && renderStyle.operation != STYLEOP_Shadow && plainFactors)
	{
		alpha = 1;
		if (gl_sprite_blend && modelFrame == nullptr && !(thing->renderflags & SpriteTypeVoxel) &&
			!FacesCameraForBlend(thing))
		{
			renderStyle.sourceFactor = STYLEALPHA_Src;
			renderStyle.destFactor = STYLEALPHA_InvSrc;
		}
		else
		{
			renderStyle.sourceFactor = STYLEALPHA_One;
			renderStyle.destFactor = STYLEALPHA_Zero;
			styleClass = StyleSolid;
		}
	}
	if (TextureIsTranslucent(texture) || (renderStyle.flags & STYLEF_RedIsAlpha) ||
		(modelFrame != nullptr && thing->RenderStyle != LegacyRenderStyles[STYLE_Normal]))
	{
		if (styleClass == StyleSolid)
		{
			renderStyle.sourceFactor = STYLEALPHA_Src;
			renderStyle.destFactor = STYLEALPHA_InvSrc;
		}
		styleClass = StyleNoAlphaTest;
	}

	if (stealthVision && gl_enhanced_nightvision)
	{
		if (renderStyle.operation == STYLEOP_Shadow)
		{
			const uint8_t styleFlags = renderStyle.flags;
			alpha = 0.5f;
			renderStyle = LegacyRenderStyles[STYLE_Translucent];
			renderStyle.flags = styleFlags;
		}
		else if (thing->flags & MF_STEALTH)
		{
			alpha = std::max(alpha, 0.5f);
		}
	}

	if (spriteShadow)
	{
		renderStyle = LegacyRenderStyles[STYLE_Stencil];
		thingColor = PalEntry(255, 0, 0, 0);
		const float fadeHeight = r_actorspriteshadowfadeheight;
		const float shadowAlpha = r_actorspriteshadowalpha;
		if (fadeHeight > 0)
		{
			const float k = shadowAlpha - float(thingpos.Z - thing->floorz) / fadeHeight;
			alpha *= k > 0 ? k : std::min(shadowAlpha, 0.f);
		}
		else
		{
			alpha *= shadowAlpha;
		}
		styleClass = StyleNoAlphaTest;
	}
}

void HWSprite::PerformSpriteClipAdjustment(AActor* thing, const TVector2<double>& position, float spriteHeight)
{
	const bool clipThing = (thing->player != nullptr || (thing->flags3 & MF3_ISMONSTER) || IsInventory(thing)) &&
		((thing->flags & MF_ICECORPSE) || !(thing->flags & MF_CORPSE));
	const bool smart = !clipThing && gl_spriteclip == 3;
	if (!(clipThing || gl_spriteclip >= 2) || (thing->flags2 & MF2_FLOATBOB))
	{
		return;
	}
	sector_t* sector = thing->Sector;
	if (sector == nullptr)
	{
		return;
	}
	constexpr float Unset = 1e8f;
	float bottom = Unset, top = -Unset;
	bool bottomSet = false, topSet = false;
	if (sector->e != nullptr && sector->e->extraFloors.Size() > 0)
	{
		for (F3DFloor* floor : sector->e->extraFloors)
		{
			if (floor->flags & FF_THISINSIDE || floor->top.plane == nullptr || floor->bottom.plane == nullptr)
			{
				continue;
			}
			const double floorHeight = floor->top.plane->ZatPoint(position.X, position.Y);
			const double ceilingHeight = floor->bottom.plane->ZatPoint(position.X, position.Y);
			if (floorHeight == thing->floorz)
			{
				bottom = float(floorHeight);
				bottomSet = true;
			}
			if (ceilingHeight == thing->ceilingz)
			{
				top = float(ceilingHeight);
				topSet = true;
			}
			if (bottomSet && topSet)
			{
				break;
			}
		}
	}
	else if (sector->heightsec != nullptr && !(sector->heightsec->MoreFlags & SECMF_IGNOREHEIGHTSEC) &&
		(thing->flags2 & MF2_ONMOBJ) &&
		thing->floorz == sector->heightsec->floorplane.ZatPoint(position.X, position.Y))
	{
		bottom = float(thing->floorz);
		top = float(thing->ceilingz);
		bottomSet = topSet = true;
	}
	if (!bottomSet)
	{
		bottom = float(sector->floorplane.ZatPoint(thing->pos.X, thing->pos.Y) - thing->Floorclip);
	}
	if (!topSet)
	{
		top = float(sector->ceilingplane.ZatPoint(thing->pos.X, thing->pos.Y));
	}

	float diffb = std::min(z2 + 1 - bottom, 0.f);
	float difft = z1 - 1 - top;
	const float threshold = gl_sclipthreshold;
	const float factor = gl_sclipfactor;
	if (smart)
	{
		if ((thing->flags & MF_CORPSE) || spriteHeight > std::fabs(diffb))
		{
			diffb *= std::clamp(std::fabs(diffb) * factor / (spriteHeight + 1), 0.5f, 1.f);
		}
		if (diffb == 0)
		{
			difft = std::max(difft, 0.f);
			if (difft >= threshold &&
				(!(thing->flags3 & MF3_ISMONSTER) || (thing->flags & MF_NOGRAVITY) || (thing->flags & MF_CORPSE) ||
					difft > threshold))
			{
				difft = 0;
			}
			if (difft < spriteHeight)
			{
				difft *= std::clamp(difft * factor / (spriteHeight + 1), 0.5f, 1.f);
			}
			z1 -= difft;
			z2 -= difft;
		}
	}
	if (diffb <= -threshold)
	{
		const bool fallingMonster =
			(thing->flags3 & MF3_ISMONSTER) && !(thing->flags & MF_NOGRAVITY) && !(thing->flags & MF_CORPSE);
		if (!fallingMonster || double(diffb) < -1.8 * double(threshold))
		{
			diffb = 0;
		}
	}
	z1 -= diffb;
	z2 -= diffb;
}

void HWSprite::Submit(HWDrawInfo* di, bool translucent)
{
	dynLightIndex = -1;
	if (modelFrame != nullptr && !modelFrame->isVoxel && !(modelFrameFlags & MDL_NOPERPIXELLIGHTING) &&
		renderStyle.operation != STYLEOP_Shadow && gl_light_sprites && di->level != nullptr &&
		di->level->lights != nullptr && !FullbrightScene(di) && !fullbright)
	{
		hw_GetDynModelLight(actor, lightdata);
		if (activeFrameBuffer != nullptr && activeFrameBuffer->lights != nullptr)
		{
			dynLightIndex = activeFrameBuffer->lights->UploadLights(lightdata);
		}
	}
	vertexIndex = -1;
	if (!BuffersArePersistent() && modelFrame == nullptr)
	{
		CreateVertices(di);
	}
	di->AddSprite(this, translucent);
	spriteCount++;
}
