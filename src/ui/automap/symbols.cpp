// The automap's symbols: player arrows, keys, things as triangles or
// sprites, author markers and the marks.

#include <algorithm>
#include <cmath>

#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "level/mapinfo/skills.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "textures/sprite_frames.h"
#include "ui/automap/automap.h"
#include "utility/color_space.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/user_info.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

namespace
{

// Map units per unit of the thing triangle.
constexpr double THING_SCALE = 16;
// Things drawn as sprites at the map's scale look right at 5/8 size.
constexpr double SPRITE_SCALE = 0.625;
// The status list of author markers.
constexpr int STAT_MAPMARKER = 41;

const mline_t ThingTriangle[] = { { { -0.5, -0.7 }, { 1, 0 } }, { { 1, 0 }, { -0.5, 0.7 } },
	{ { -0.5, 0.7 }, { -0.5, -0.7 } } };
const mline_t ThingBox[] = { { { -1, -1 }, { 1, -1 } }, { { 1, -1 }, { 1, 1 } }, { { 1, 1 }, { -1, 1 } },
	{ { -1, 1 }, { -1, -1 } } };

TVector2<double> InterpolatedPosition(const AActor* actor)
{
	if (actor->renderflags & RF_DONTINTERPOLATE) return { actor->pos.X, actor->pos.Y };
	const double fraction = MainViewpoint.TicFrac;
	return { actor->Prev.X + fraction * (actor->pos.X - actor->Prev.X),
		actor->Prev.Y + fraction * (actor->pos.Y - actor->Prev.Y) };
}

DVector2 GroupShift(FLevelLocals* level, const AActor* actor, int viewGroup)
{
	if (level == nullptr || actor->Sector == nullptr) return DVector2();
	return level->Displacement(actor->Sector->PortalGroup, viewGroup);
}

bool IsKey(const AActor* actor)
{
	const PClass* keyClass = PClass::FindClass("Key");
	if (keyClass == nullptr) return false;
	const PClass* type = actor->GetClass();
	// A DeHackEd pickup stands for the class it replaces.
	const PClass* pickupClass = PClass::FindClass("DehackedPickup");
	if (pickupClass != nullptr && type->IsDescendantOf(pickupClass))
	{
		const FActorInfo* info = ActorInfo(static_cast<const PClassActor*>(type));
		if (info != nullptr && info->Replacee != nullptr) type = info->Replacee;
	}
	return type->IsDescendantOf(keyClass);
}

AMColor KeyColor(AActor* key)
{
	const int color = P_GetMapColorForKey(key);
	return color < 0 ? ActiveColors[AMC_ThingColor_CountItem] : AMColor(color) | 0xff000000u;
}

bool EasyKeys()
{
	return G_SkillProperty(SKILLP_EasyKey) != 0 || *am_showkeys_always;
}

AMColor PlayerColor(int player)
{
	float h, s, v, r, g, b;
	D_GetPlayerColor(player, &h, &s, &v);
	HSVtoRGB(&r, &g, &b, h, s, v);
	auto channel = [](float c) { return uint32_t(std::clamp(int(c * 255), 0, 255)); };
	return 0xff000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

} // namespace

void DAutomap::drawPlayers()
{
	const int cheat = *am_cheat;
	if (cheat >= 2 && cheat != 4 && *am_showthingsprites > 0) return;
	const bool rotating = IsRotating();
	const double cameraYaw = CameraYaw();

	if (!multiplayer)
	{
		AActor* mo = players[consoleplayer].mo;
		if (mo == nullptr || (mo->Flags & FlagDestroyed)) return;
		TVector2<double> position = InterpolatedPosition(mo);
		double angle = mo->Angles.Yaw.Degrees();
		if (rotating)
		{
			rotatePoint(&position.X, &position.Y);
			angle = 90;
		}
		const TArray<mline_t>& arrow = cheat != 0 && CheatMapArrow.Size() > 0 ? CheatMapArrow : MapArrow;
		drawLineCharacter(arrow.Data(), int(arrow.Size()), 0, angle, ActiveColors[AMC_YourColor], position.X,
			position.Y);
		return;
	}

	AActor* consoleActor = players[consoleplayer].mo;
	const AActor* camera = players[consoleplayer].camera;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		player_t& player = players[i];
		AActor* mo = player.mo;
		if (!playeringame[i] || mo == nullptr || (mo->Flags & FlagDestroyed)) continue;
		if (*sv_noautomapallies && i != consoleplayer) continue;
		if (*deathmatch && !demoplayback && i != consoleplayer)
		{
			const bool teammate = consoleActor != nullptr && consoleActor->IsTeammate(mo);
			const bool watched = camera != nullptr && camera->player == &player;
			if (!teammate && !watched) continue;
		}
		const AMColor color = mo->Alpha < 1 ? ActiveColors[AMC_AlmostBackgroundColor] : PlayerColor(i);
		TVector2<double> position = InterpolatedPosition(mo);
		const DVector2 shift = GroupShift(Level, mo, view_group);
		position.X += shift.X;
		position.Y += shift.Y;
		double angle = mo->Angles.Yaw.Degrees();
		if (rotating)
		{
			rotatePoint(&position.X, &position.Y);
			angle = angle - cameraYaw + 90;
		}
		drawLineCharacter(MapArrow.Data(), int(MapArrow.Size()), 0, angle, color, position.X, position.Y);
	}
}

void DAutomap::drawKeys()
{
	const PClass* keyClass = PClass::FindClass("Key");
	if (Level == nullptr || keyClass == nullptr) return;
	FThinkerIterator it(Level, keyClass);
	while (DThinker* thinker = it.Next())
	{
		auto* key = static_cast<AActor*>(thinker);
		if (!(key->flags & MF_SPECIAL) || !IsKey(key)) continue;
		TVector2<double> position = { key->pos.X, key->pos.Y };
		const DVector2 shift = GroupShift(Level, key, view_group);
		position.X += shift.X;
		position.Y += shift.Y;
		RotateIfNeeded(&position.X, &position.Y);
		drawLineCharacter(EasyKey.Data(), int(EasyKey.Size()), 0, 0, KeyColor(key), position.X, position.Y);
	}
}

void DAutomap::drawThings()
{
	if (Level == nullptr) return;
	const int cheat = *am_cheat;
	const int spriteMode = *am_showthingsprites;
	const bool rotating = IsRotating();
	const double cameraYaw = CameraYaw();
	for (sector_t& sector : Level->sectors)
	{
		for (AActor* t = sector.thinglist; t != nullptr; t = t->snext)
		{
			if ((t->flags6 & MF6_NOTONAUTOMAP) && cheat <= 0) continue;
			TVector2<double> position = InterpolatedPosition(t);
			const DVector2 shift = GroupShift(Level, t, view_group);
			position.X += shift.X + t->AutomapOffsets.X;
			position.Y += shift.Y + t->AutomapOffsets.Y;
			const double yaw = t->Angles.Yaw.Degrees();

			if (spriteMode > 0 && t->sprite >= 0 && unsigned(t->sprite) < SpriteDefinitions.Size())
			{
				const spritedef_t& sprite = SpriteDefinitions[unsigned(t->sprite)];
				const int frame = spriteMode == 1 ? 0 : t->frame;
				FTextureID picture;
				bool flip = false;
				if (frame < sprite.numframes && sprite.spriteframes + unsigned(frame) < SpriteFrameRecords.Size())
				{
					const SpriteFrameRecord& record = SpriteFrameRecords[sprite.spriteframes + unsigned(frame)];
					double angle = 270 - yaw - t->SpriteRotation.Degrees();
					if (record.Texture[0] != record.Texture[1]) angle += 11.25;
					if (rotating) angle += cameraYaw - 90;
					const unsigned rotation = unsigned(DegreesToBAM(angle)) / (0x100000000ull / 16);
					// Each lower setting is tried when a higher one finds no picture.
					for (int mode = spriteMode; mode >= 1 && !picture.isValid(); mode--)
					{
						const unsigned slot = mode < 3 ? 0 : rotation;
						picture = record.Texture[slot];
						flip = (record.Flip >> slot) & 1;
					}
				}
				if (picture.isValid())
				{
					const bool styles = *am_thingrenderstyles;
					DrawMarker(TexMan.GetGameTexture(picture), position.X, position.Y, 0, flip,
						t->Scale.X * SPRITE_SCALE * scale_mtof, t->Scale.Y * SPRITE_SCALE * scale_mtof,
						int(t->Translation), styles ? t->Alpha : 1, styles ? t->fillcolor : 0,
						styles ? t->RenderStyle : LegacyRenderStyles[STYLE_Normal]);
					continue;
				}
			}

			double angle = yaw;
			if (rotating)
			{
				rotatePoint(&position.X, &position.Y);
				angle += 90 - cameraYaw;
			}
			AMColor color;
			if ((t->flags3 & MF3_ISMONSTER) && !(t->flags & MF_CORPSE))
			{
				if (t->flags & MF_FRIENDLY) color = ActiveColors[AMC_ThingColor_Friend];
				else if (t->flags & MF_COUNTKILL) color = ActiveColors[AMC_ThingColor_Monster];
				else color = ActiveColors[AMC_ThingColor_NocountMonster];
			}
			else if (t->flags & MF_SPECIAL)
			{
				if (IsKey(t))
				{
					// The key markers of drawKeys stand for these already.
					if (EasyKeys()) continue;
					if (*am_showkeys)
					{
						drawLineCharacter(CheatKey.Data(), int(CheatKey.Size()), 0, 0, KeyColor(t), position.X,
							position.Y);
						continue;
					}
					color = ActiveColors[AMC_ThingColor_Item];
				}
				else
				{
					color = (t->flags & MF_COUNTITEM) ? ActiveColors[AMC_ThingColor_CountItem]
													  : ActiveColors[AMC_ThingColor_Item];
				}
			}
			else
			{
				color = ActiveColors[AMC_ThingColor];
			}
			if (color != 0)
			{
				drawLineCharacter(ThingTriangle, 3, THING_SCALE, angle, color, position.X, position.Y);
			}
			if (cheat == 3 || cheat == 6)
			{
				drawLineCharacter(ThingBox, 4, t->radius, rotating ? 90 - cameraYaw : 0, color, position.X,
					position.Y);
			}
		}
	}
}

void DAutomap::DrawMarker(FGameTexture* texture, double x, double y, int yadjust, bool flip, double xscale,
	double yscale, int translation, double alpha, uint32_t fillcolor, FRenderStyle renderstyle)
{
	if (texture == nullptr || texture->GetUseType() == TexUse_Null || drawer2D == nullptr) return;
	RotateIfNeeded(&x, &y);
	const int screenX = int(scale_mtof * (x - win_x)) + frame_x;
	const int screenY = int(frame_h - scale_mtof * (y - win_y)) + yadjust + frame_y;
	DrawTexture(drawer2D, texture, screenX, screenY,
		DrawTag_TargetWidthF, std::fabs(xscale) * texture->GetDisplayWidth() * CleanXfac,
		DrawTag_TargetHeightF, texture->GetDisplayHeight() * CleanYfac * yscale,
		DrawTag_ScissorTop, frame_y, DrawTag_ScissorBottom, frame_y + frame_h,
		DrawTag_ScissorLeft, frame_x, DrawTag_ScissorRight, frame_x + frame_w,
		DrawTag_MirrorX, int(xscale < 0 ? !flip : flip), DrawTag_TranslationRef, translation,
		DrawTag_Opacity, alpha, DrawTag_SolidColor, int(fillcolor), DrawTag_Style, int(renderstyle.AsDWORD),
		DrawTag_End);
}

void DAutomap::drawAuthorMarkers()
{
	const PClass* markerClass = PClass::FindClass("MapMarker");
	if (Level == nullptr || markerClass == nullptr) return;
	FThinkerIterator it(Level, markerClass, STAT_MAPMARKER);
	while (DThinker* thinker = it.Next())
	{
		auto* marker = static_cast<AActor*>(thinker);
		if (marker->flags2 & MF2_DORMANT) continue;
		FTextureID picture;
		bool flip = false;
		if (marker->picnum.isValid())
		{
			picture = marker->picnum;
		}
		else if (marker->sprite >= 0 && unsigned(marker->sprite) < SpriteDefinitions.Size())
		{
			const spritedef_t& sprite = SpriteDefinitions[unsigned(marker->sprite)];
			const unsigned index = sprite.spriteframes + marker->frame;
			if (marker->frame >= sprite.numframes || index >= SpriteFrameRecords.Size()) continue;
			picture = SpriteFrameRecords[index].Texture[0];
			flip = SpriteFrameRecords[index].Flip & 1;
		}
		FGameTexture* texture = picture.isValid() ? TexMan.GetGameTexture(picture) : nullptr;
		if (texture == nullptr) continue;
		const double scaleFactor = marker->args[2] == 1 ? scale_mtof : 1;

		auto drawAt = [&](AActor* target) {
			if (marker->args[1] == 1)
			{
				const subsector_t* subsector = Level->PointInSubsector(target->pos.X, target->pos.Y);
				if (subsector == nullptr || !(subsector->flags & SSECF_SEEN)) return;
			}
			else if (marker->args[1] != 0)
			{
				return;
			}
			DrawMarker(texture, target->pos.X, target->pos.Y, 0, flip, marker->Scale.X * scaleFactor,
				marker->Scale.Y * scaleFactor, int(marker->Translation), marker->Alpha, marker->fillcolor,
				marker->RenderStyle);
		};
		if (marker->args[0] == 0)
		{
			drawAt(marker);
			continue;
		}
		const int tid = marker->args[0];
		for (AActor* target = Level->TIDHash[tid & 127]; target != nullptr; target = target->tidNext)
		{
			if (target->tid == tid) drawAt(target);
		}
	}
}

void DAutomap::drawMarks()
{
	FFont* font = nullptr;
	if (strcasecmp(*am_markfont, "AMMNUMx") != 0) font = V_GetFont(*am_markfont);
	for (int i = 0; i < NUMMARKPOINTS; i++)
	{
		if (markpoints[i].X == NO_MARK) continue;
		double x = markpoints[i].X, y = markpoints[i].Y;
		if (font != nullptr)
		{
			RotateIfNeeded(&x, &y);
			const char digit[2] = { char('0' + i), 0 };
			DrawText(drawer2D, font, *am_markcolor, int(scale_mtof * (x - win_x)), int(frame_h - scale_mtof * (y - win_y)),
				digit, DrawTag_End);
			continue;
		}
		FGameTexture* texture = MarkNumbers[i].isValid() ? DrawableTexture(MarkNumbers[i], true) : nullptr;
		DrawMarker(texture, x, y, -3, false, 1, 1, 0, 1, 0, LegacyRenderStyles[STYLE_Normal]);
	}
}
