// Render styles, fades, sprite copies, visible angles, particles, decals
// and screen blends of actors, with their script natives.

#include "simulation/actors/natives/appearance.h"

#include <algorithm>
#include <cmath>

#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "simulation/actors/natives/action_conventions.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/flash_fader.h"
#include "utility/render_style.h"

namespace
{

// The style flag that makes the renderer take the alpha from the style
// alone; any script change of the alpha gives it up.
constexpr uint8_t STYLEF_ALPHA_FROM_STYLE = 2;

double ClampUnit(double value)
{
	return std::clamp(value, 0.0, 1.0);
}

void SetLegacyStyle(AActor* self, int style)
{
	self->RenderStyle = unsigned(style) < unsigned(STYLE_Count) ? LegacyRenderStyles[style] : LegacyRenderStyles[STYLE_None];
}

// Positive y of a relative offset points to the right of the angle.
TVector3<double> Rotate(const TVector3<double>& value, double angle)
{
	const double c = ActionCos(angle);
	const double s = ActionSin(angle);
	return TVector3<double>(value.X * c + value.Y * s, value.X * s - value.Y * c, value.Z);
}

}

void A_SetTranslucent(AActor* self, double alpha, int mode)
{
	self->RenderStyle.flags &= ~STYLEF_ALPHA_FROM_STYLE;
	self->Alpha = ClampUnit(alpha);
	SetLegacyStyle(self, mode == 0 ? STYLE_Translucent : mode == 2 ? STYLE_Fuzzy : STYLE_Add);
}

// The style comes whole with its flag byte, which nothing here changes
// after: keeping the old style's flags held a normal actor made translucent
// opaque (the normal style forces the alpha to 1) and left it a style of no
// number.
void A_SetRenderStyle(AActor* self, double alpha, int style)
{
	self->Alpha = ClampUnit(alpha);
	SetLegacyStyle(self, style);
}

int GetRenderStyle(const AActor* self)
{
	for (int style = 0; style < STYLE_Count; style++)
	{
		if (LegacyRenderStyles[style] == self->RenderStyle)
		{
			return style;
		}
	}
	return -1;
}

void A_FadeIn(AActor* self, double step, int flags)
{
	if (step == 0)
	{
		step = 0.1;
	}
	self->RenderStyle.flags &= ~STYLEF_ALPHA_FROM_STYLE;
	self->Alpha += step;
	if (self->Alpha >= 1)
	{
		if (flags & FTF_CLAMP)
		{
			self->Alpha = 1;
		}
		if (flags & FTF_REMOVE)
		{
			P_RemoveThing(self);
		}
	}
}

void A_FadeOut(AActor* self, double step, int flags)
{
	if (step == 0)
	{
		step = 0.1;
	}
	self->RenderStyle.flags &= ~STYLEF_ALPHA_FROM_STYLE;
	self->Alpha -= step;
	if (self->Alpha <= 0)
	{
		if (flags & FTF_CLAMP)
		{
			self->Alpha = 0;
		}
		if (flags & FTF_REMOVE)
		{
			P_RemoveThing(self);
		}
	}
}

void A_FadeTo(AActor* self, double target, double step, int flags)
{
	self->RenderStyle.flags &= ~STYLEF_ALPHA_FROM_STYLE;
	if (self->Alpha > target)
	{
		self->Alpha = std::max(self->Alpha - step, target);
	}
	else if (self->Alpha < target)
	{
		self->Alpha = std::min(self->Alpha + step, target);
	}
	if (flags & FTF_CLAMP)
	{
		self->Alpha = ClampUnit(self->Alpha);
	}
	if ((flags & FTF_REMOVE) && self->Alpha == target)
	{
		P_RemoveThing(self);
	}
}

void A_SetTranslation(AActor* self, FName translation)
{
	self->SetTranslation(translation);
}

bool A_CopySpriteFrame(AActor* self, int from, int to, int flags)
{
	AActor* source = COPY_AAPTR(self, from);
	AActor* destination = COPY_AAPTR(self, to);
	if (source == nullptr || destination == nullptr || source == destination)
	{
		return false;
	}
	if ((flags & (CPSF_NOSPRITE | CPSF_NOFRAME)) == (CPSF_NOSPRITE | CPSF_NOFRAME))
	{
		return false;
	}
	if (!(flags & CPSF_NOSPRITE))
	{
		destination->sprite = source->sprite;
	}
	if (!(flags & CPSF_NOFRAME))
	{
		destination->frame = source->frame;
	}
	return true;
}

bool A_SetVisibleRotation(AActor* self, double angleStart, double angleEnd, double pitchStart, double pitchEnd,
	int flags, int selector)
{
	AActor* mobj = COPY_AAPTR(self, selector);
	if (mobj == nullptr)
	{
		return false;
	}
	if (!(flags & VRF_NOANGLESTART))
	{
		mobj->VisibleStartAngle = float(angleStart);
	}
	if (!(flags & VRF_NOANGLEEND))
	{
		mobj->VisibleEndAngle = float(angleEnd);
	}
	if (!(flags & VRF_NOPITCHSTART))
	{
		mobj->VisibleStartPitch = float(pitchStart);
	}
	if (!(flags & VRF_NOPITCHEND))
	{
		mobj->VisibleEndPitch = float(pitchEnd);
	}
	return true;
}

void A_SpawnParticle(AActor* self, const FActorParticle& particle, bool extended)
{
	// A particle belongs to a level's pool.
	if (particle.lifetime == 0 || self->Level == nullptr)
	{
		return;
	}
	double angle = particle.angle;
	if (particle.flags & SPF_RELANG)
	{
		angle += self->Angles.Yaw.Degrees();
	}
	const TVector3<double> offset = (particle.flags & SPF_RELPOS) ? Rotate(particle.offset, angle) : particle.offset;
	const TVector3<double> vel = (particle.flags & SPF_RELVEL) ? Rotate(particle.vel, angle) : particle.vel;
	const TVector3<double> accel = (particle.flags & SPF_RELACCEL) ? Rotate(particle.accel, angle) : particle.accel;
	const int levelTime = self->Level != nullptr ? self->Level->maptime : 0;
	const TVector3<double> pos(self->pos.X + offset.X, self->pos.Y + offset.Y,
		self->pos.Z + offset.Z + GetBobOffset(self, levelTime));
	const double fadeStep =
		extended ? std::clamp(particle.fadeStep, -1.0, 1.0) : std::min(particle.fadeStep, 1.0);
	FTextureID texture;
	int style = 0;
	double startRoll = 0, rollVel = 0, rollAccel = 0;
	if (extended)
	{
		texture = FTextureID(particle.texture);
		style = unsigned(particle.style) < unsigned(STYLE_Count) ? particle.style : 0;
		startRoll = particle.startRoll;
		rollVel = particle.rollVel;
		rollAccel = particle.rollAccel;
	}
	P_SpawnParticle(self->Level, pos, vel, accel, particle.color, ClampUnit(particle.startAlpha), particle.lifetime,
		std::fabs(particle.size), fadeStep, particle.sizeStep, particle.flags, texture, style, startRoll, rollVel,
		rollAccel);
}

void A_SprayDecal(AActor* self, const FDecalSpray& decal)
{
	SprayDecal(self, decal.name.GetChars(), decal.distance, decal.offset, decal.direction, decal.useBloodColor,
		decal.decalColor, decal.translation);
}

void A_SetBlend(AActor* self, uint32_t color1, double alpha1, int tics, uint32_t color2, double alpha2)
{
	// -1 is the script's "no colour"; it fades from and to black.
	if (color1 == 0xFFFFFFFFu)
	{
		color1 = 0;
	}
	if (color2 == 0xFFFFFFFFu)
	{
		color2 = 0;
	}
	const auto channel = [](uint32_t color, int shift) { return float(((color >> shift) & 255) / 255.); };
	P_CreateFlashFader(self->Level, channel(color1, 16), channel(color1, 8), channel(color1, 0), float(alpha1),
		channel(color2, 16), channel(color2, 8), channel(color2, 0), float(alpha2), float(tics / 35.), self, true);
}

namespace
{

int AppearanceInt(VMValue* param, int paramCount, int index, int fallback)
{
	return index < paramCount ? param[index].i : fallback;
}

double AppearanceFloat(VMValue* param, int paramCount, int index, double fallback)
{
	return index < paramCount ? param[index].f : fallback;
}

TVector3<double> AppearanceVector(VMValue* param, int paramCount, int index)
{
	return TVector3<double>(AppearanceFloat(param, paramCount, index, 0), AppearanceFloat(param, paramCount, index + 1, 0),
		AppearanceFloat(param, paramCount, index + 2, 0));
}

}

VELMOR_NATIVE(AActor, A_SetTranslucent)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetTranslucent(self, AppearanceFloat(param, paramCount, 1, 1), AppearanceInt(param, paramCount, 2, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetRenderStyle)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetRenderStyle(self, AppearanceFloat(param, paramCount, 1, 1), AppearanceInt(param, paramCount, 2, STYLE_Normal));
	return 0;
}

VELMOR_NATIVE(AActor, GetRenderStyle)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, GetRenderStyle(self));
}

VELMOR_NATIVE(AActor, A_FadeIn)
{
	VELMOR_NATIVE_SELF(AActor);
	A_FadeIn(self, AppearanceFloat(param, paramCount, 1, 0.1), AppearanceInt(param, paramCount, 2, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_FadeOut)
{
	VELMOR_NATIVE_SELF(AActor);
	A_FadeOut(self, AppearanceFloat(param, paramCount, 1, 0.1), AppearanceInt(param, paramCount, 2, FTF_REMOVE));
	return 0;
}

VELMOR_NATIVE(AActor, A_FadeTo)
{
	VELMOR_NATIVE_SELF(AActor);
	A_FadeTo(self, AppearanceFloat(param, paramCount, 1, 0), AppearanceFloat(param, paramCount, 2, 0.1),
		AppearanceInt(param, paramCount, 3, 0));
	return 0;
}

VELMOR_NATIVE(AActor, A_SetTranslation)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetTranslation(self, paramCount > 1 ? FName(ENamedName(param[1].i)) : FName(NAME_None));
	return 0;
}

VELMOR_NATIVE(AActor, A_CopySpriteFrame)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		A_CopySpriteFrame(self, AppearanceInt(param, paramCount, 1, 0), AppearanceInt(param, paramCount, 2, 0),
			AppearanceInt(param, paramCount, 3, 0)));
}

VELMOR_NATIVE(AActor, A_SetVisibleRotation)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount,
		A_SetVisibleRotation(self, AppearanceFloat(param, paramCount, 1, 0), AppearanceFloat(param, paramCount, 2, 0),
			AppearanceFloat(param, paramCount, 3, 0), AppearanceFloat(param, paramCount, 4, 0),
			AppearanceInt(param, paramCount, 5, 0), AppearanceInt(param, paramCount, 6, 0)));
}

VELMOR_NATIVE(AActor, A_SpawnParticle)
{
	VELMOR_NATIVE_SELF(AActor);
	FActorParticle particle;
	particle.color = uint32_t(AppearanceInt(param, paramCount, 1, 0));
	particle.flags = AppearanceInt(param, paramCount, 2, 0);
	particle.lifetime = AppearanceInt(param, paramCount, 3, 35);
	particle.size = AppearanceFloat(param, paramCount, 4, 1);
	particle.angle = AppearanceFloat(param, paramCount, 5, 0);
	particle.offset = AppearanceVector(param, paramCount, 6);
	particle.vel = AppearanceVector(param, paramCount, 9);
	particle.accel = AppearanceVector(param, paramCount, 12);
	particle.startAlpha = AppearanceFloat(param, paramCount, 15, 1);
	particle.fadeStep = AppearanceFloat(param, paramCount, 16, -1);
	particle.sizeStep = AppearanceFloat(param, paramCount, 17, 0);
	A_SpawnParticle(self, particle, false);
	return 0;
}

VELMOR_NATIVE(AActor, A_SpawnParticleEx)
{
	VELMOR_NATIVE_SELF(AActor);
	FActorParticle particle;
	particle.color = uint32_t(AppearanceInt(param, paramCount, 1, 0));
	particle.texture = AppearanceInt(param, paramCount, 2, 0);
	particle.style = AppearanceInt(param, paramCount, 3, 0);
	particle.flags = AppearanceInt(param, paramCount, 4, 0);
	particle.lifetime = AppearanceInt(param, paramCount, 5, 35);
	particle.size = AppearanceFloat(param, paramCount, 6, 1);
	particle.angle = AppearanceFloat(param, paramCount, 7, 0);
	particle.offset = AppearanceVector(param, paramCount, 8);
	particle.vel = AppearanceVector(param, paramCount, 11);
	particle.accel = AppearanceVector(param, paramCount, 14);
	particle.startAlpha = AppearanceFloat(param, paramCount, 17, 1);
	particle.fadeStep = AppearanceFloat(param, paramCount, 18, -1);
	particle.sizeStep = AppearanceFloat(param, paramCount, 19, 0);
	particle.startRoll = AppearanceFloat(param, paramCount, 20, 0);
	particle.rollVel = AppearanceFloat(param, paramCount, 21, 0);
	particle.rollAccel = AppearanceFloat(param, paramCount, 22, 0);
	A_SpawnParticle(self, particle, true);
	return 0;
}

VELMOR_NATIVE(AActor, A_SprayDecal)
{
	VELMOR_NATIVE_SELF(AActor);
	FDecalSpray decal;
	if (paramCount > 1 && param[1].a != nullptr)
	{
		decal.name = NativeStringParam(param, 1);
	}
	decal.distance = AppearanceFloat(param, paramCount, 2, 172);
	decal.offset = AppearanceVector(param, paramCount, 3);
	decal.direction = AppearanceVector(param, paramCount, 6);
	decal.useBloodColor = AppearanceInt(param, paramCount, 9, 0) != 0;
	decal.decalColor = uint32_t(AppearanceInt(param, paramCount, 10, 0));
	decal.translation = uint32_t(AppearanceInt(param, paramCount, 11, 0));
	A_SprayDecal(self, decal);
	return 0;
}

VELMOR_NATIVE(AActor, A_SetBlend)
{
	VELMOR_NATIVE_SELF(AActor);
	A_SetBlend(self, uint32_t(AppearanceInt(param, paramCount, 1, 0)), AppearanceFloat(param, paramCount, 2, 0),
		AppearanceInt(param, paramCount, 3, 0), uint32_t(AppearanceInt(param, paramCount, 4, -1)),
		AppearanceFloat(param, paramCount, 5, 0));
	return 0;
}
