// Particles as sprites: a small quad facing the view, coloured or textured,
// lit by the sector it is in.

#include "render/scene/sprite.h"

#include <algorithm>
#include <cmath>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "level/particles.h"
#include "render/scene/draw_info.h"
#include "render/scene/scene_call_log.h"
#include "render/scene/sprite_settings.h"
#include "simulation/movement/visual_thinker.h"
#include "textures/palette.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "world/world_state.h"

namespace
{

// Particle bit 15: drawn with the material's own shader.
constexpr uint16_t ParticleNoShaderOverride = 0x8000;

int ParticleSectorLight(const sector_t* sector)
{
	return sector->GetTexture(sector_t::ceiling) == skyflatnum ? sector->GetCeilingLight() : sector->GetFloorLight();
}

// The soft round pictures of the particle styles 1 and 2; none when the
// engine archive lacks them, and the particle is then a plain square.
FGameTexture* ParticlePicture(int type)
{
	const char* name = type == 1 ? "glstuff/glpart2.png" : "glstuff/glpart.png";
	const FTextureID id = TexMan.CheckForTexture(name, ETextureType::Any, TEXMAN_TryAny);
	return id.isValid() ? TexMan.GetGameTexture(id) : nullptr;
}

} // namespace

void HWSprite::ProcessParticle(HWDrawInfo* di, particle_t* particle, sector_t* sector, DVisualThinker* thinker)
{
	LogSceneCall(ESceneCall::Particle, -1, sector, nullptr);
	if (particle == nullptr || particle->Alpha <= 0 || sector == nullptr) return;
	if (thinker != nullptr && !thinker->ValidTexture()) return;
	*this = HWSprite();
	const FRenderViewpoint& vp = di->view;
	FLevelLocals* level = di->level;

	lightLevel = std::clamp(thinker != nullptr ? thinker->GetLightLevel(sector) : ParticleSectorLight(sector), 0, 255);
	fogLevel = uint8_t(std::clamp(int(sector->lightlevel), 0, 255));
	alpha = particle->Alpha;
	shaderOverride = (particle->Flags & ParticleNoShaderOverride) ? -1 : 0;
	topClip = NoTopClip;
	bottomClip = NoBottomClip;
	sortIndex = 0;
	this->particle = particle;
	fullbright = (particle->Flags & PTF_FULLBRIGHT) != 0;

	if (FullbrightScene(di))
	{
		colormap = FColormap();
	}
	else if (fullbright)
	{
		lightLevel = 255;
		colormap = sector->Colormap;
		colormap.LightColor = 0xFFFFFF;
		colormap.Desaturation = 0;
		colormap.BlendFactor = 0;
	}
	else
	{
		colormap = sector->Colormap;
		static const TArray<lightlist_t> none;
		const TArray<lightlist_t>& lights = sector->e != nullptr ? sector->e->lightList : none;
		for (unsigned i = 0; i < lights.Size(); i++)
		{
			const secplane_t& lower = i + 1 < lights.Size() ? lights[i + 1].plane : sector->floorplane;
			if (lower.ZatPoint(particle->Pos.X, particle->Pos.Y) < particle->Pos.Z)
			{
				if (lights[i].lightLevelRef != nullptr) lightLevel = std::clamp(int(*lights[i].lightLevelRef), 0, 255);
				colormap.LightColor = lights[i].colormap.LightColor;
				colormap.Desaturation = lights[i].colormap.Desaturation;
				colormap.BlendFactor = lights[i].colormap.BlendFactor;
				break;
			}
		}
		if (level != nullptr && (level->flags3 & LEVEL3_NOCOLOREDSPRITELIGHTING))
			colormap.LightColor = DecolorizedLight(PalEntry(colormap.LightColor));
	}

	const unsigned styleIndex = unsigned(particle->style);
	renderStyle = styleIndex == 0 ? LegacyRenderStyles[STYLE_Translucent]
		: styleIndex < 19 ? LegacyRenderStyles[styleIndex] : LegacyRenderStyles[0];
	thingColor = PalEntry(uint32_t(particle->SColor) | 0xFF000000u);

	const bool frozen = level != nullptr && level->frozenstate != 0 && !(particle->Flags & PTF_IGNOREFREEZE);
	const double timefrac = paused != 0 || frozen ? 0 : vp.TicFrac;

	if (thinker == nullptr || (thinker->VisualThinkerFlags & VISF_PARTICLEMASK))
	{
		int type;
		double size;
		if (thinker != nullptr)
		{
			type = thinker->GetParticleType();
			if (type < 0) type = std::clamp(int(gl_particles_style), 0, 2);
			size = thinker->Scale.X;
		}
		else
		{
			type = particle->Texture.isValid() ? 2 : std::clamp(int(gl_particles_style), 0, 2);
			size = particle->size;
		}
		if (type == 2 && thinker == nullptr && particle->Texture.isValid())
		{
			if ((particle->Flags & PTF_LOCALANIM) && particle->animData.ok && level != nullptr)
				texture = TexMan.GetGameTexture(
					texAnimator.UpdateStandaloneAnimation(particle->animData, level->maptime + timefrac));
			else texture = TexMan.GetTranslatedGameTexture(particle->Texture);
		}
		else if (type != 0)
		{
			texture = ParticlePicture(type);
		}
		translation = 0;
		ul = vt = 0;
		ur = vb = 1;

		x = float(particle->Pos.X + timefrac * particle->Vel.X);
		y = float(particle->Pos.Y + timefrac * particle->Vel.Y);
		z = float(particle->Pos.Z + timefrac * particle->Vel.Z);
		if (particle->Flags & PTF_ROLL)
			angles.Roll = DAngle::fromDeg(particle->Roll + timefrac * particle->rollvel);

		const double stretch = level != nullptr && level->pixelstretch > 0 ? level->pixelstretch : 1.2;
		const double factor = type == 1 ? 1.3 / 7 : type == 2 ? 2.5 / 7 : 1.0 / 7;
		const double half = factor * size / std::sqrt(stretch);
		const double vx = vp.ViewVector.X, vy = vp.ViewVector.Y;
		x1 = float(x + vy * half);
		x2 = float(x - vy * half);
		y1 = float(y - vx * stretch * half);
		y2 = float(y + vx * stretch * half);
		z1 = float(z - half);
		z2 = float(z + half);
		depth = float((x - vp.Pos.X) * vp.TanCos + (y - vp.Pos.Y) * vp.TanSin);
		styleClass = type != 2 && alpha >= 0.9999999f ? StyleSolid : StyleNoAlphaTest;
	}
	else
	{
		AdjustVisualThinker(di, thinker, sector);
		if (texture == nullptr) return;
	}

	const bool slices = sector->e != nullptr && sector->e->lightList.Size() > 0;
	lightList = slices && !FullbrightScene(di) && !fullbright ? &sector->e->lightList : nullptr;
	Submit(di, styleClass != StyleSolid);
}

void HWSprite::AdjustVisualThinker(HWDrawInfo* di, DVisualThinker* thinker, sector_t*)
{
	const FRenderViewpoint& vp = di->view;
	FLevelLocals* level = di->level;
	const particle_t& particle = thinker->PT;
	translation = thinker->Translation.index();
	const double timefrac = paused != 0 || thinker->isFrozen() ? 0 : vp.TicFrac;

	FTextureID id = particle.Texture;
	const bool localAnimation = (particle.Flags & PTF_LOCALANIM) != 0;
	if (localAnimation && level != nullptr)
		id = texAnimator.UpdateStandaloneAnimation(thinker->PT.animData, level->maptime + timefrac);
	texture = localAnimation ? TexMan.GetGameTexture(id) : TexMan.GetTranslatedGameTexture(id);
	if (texture == nullptr) return;

	const double fraction = (thinker->VisualThinkerFlags & VISF_NOINTERPOLATE) ? 0 : timefrac;
	const TVector3<float> pos = thinker->InterpolatedPosition(fraction);
	x = pos.X;
	y = pos.Y;
	z = pos.Z;
	offsetX = thinker->GetOffset(false);
	offsetY = thinker->GetOffset(true);
	if (particle.Flags & PTF_ROLL) angles.Roll = DAngle::fromDeg(thinker->InterpolatedRoll(fraction));

	if (texture->GetSpriteInfo() == nullptr) texture->SetupSpriteData();
	const SpriteRectInfo& entry = texture->GetSpriteInfo()[0];
	vt = entry.RangeV[0];
	vb = entry.RangeV[1];
	ul = entry.RangeU[1];
	ur = entry.RangeU[0];
	FloatRect r = entry.SpriteRect;
	r.top *= float(thinker->Scale.Y);
	r.height *= float(thinker->Scale.Y);
	r.left *= float(thinker->Scale.X);
	r.width *= float(thinker->Scale.X);
	// Rolled sprites keep square pixels unless they ask for stretched ones.
	if ((particle.Flags & PTF_ROLL) && !(particle.Flags & PTF_STRETCHPIXELS) && level != nullptr && level->pixelstretch > 0)
	{
		const float stretch = std::sqrt(float(level->pixelstretch));
		r.top /= stretch;
		r.height /= stretch;
		r.left *= stretch;
		r.width *= stretch;
	}
	if (thinker->VisualThinkerFlags & VISF_MIRRORX)
	{
		ul = entry.RangeU[0];
		ur = entry.RangeU[1];
		r.left = -(r.left + r.width);
	}
	if (thinker->VisualThinkerFlags & VISF_MIRRORY) std::swap(vt, vb);

	const double vx = vp.ViewVector.X, vy = vp.ViewVector.Y;
	const float left = r.left, right = r.left + r.width;
	x1 = float(x + right * vy);
	y1 = float(y - right * vx);
	x2 = float(x + left * vy);
	y2 = float(y - left * vx);
	z1 = z - r.top;
	z2 = z1 - r.height;
	depth = float((x - vp.Pos.X) * vp.TanCos + (y - vp.Pos.Y) * vp.TanSin);
	styleClass = StyleNoAlphaTest;
}
