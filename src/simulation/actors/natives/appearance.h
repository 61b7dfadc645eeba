#pragma once
// The natives that change how an actor looks: render style and
// translucency, fades, translation, sprite and frame, visible angles,
// particles, decals and screen blends.

#include <cstdint>

#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
struct FDecalSpray;

enum : int
{
	FTF_REMOVE = 0x1,
	FTF_CLAMP = 0x2,
};

enum : int
{
	CPSF_NOSPRITE = 0x1,
	CPSF_NOFRAME = 0x2,
};

enum : int
{
	VRF_NOANGLESTART = 0x1,
	VRF_NOANGLEEND = 0x2,
	VRF_NOPITCHSTART = 0x4,
	VRF_NOPITCHEND = 0x8,
};

enum : int
{
	SPF_RELPOS = 0x2,
	SPF_RELVEL = 0x4,
	SPF_RELACCEL = 0x8,
	SPF_RELANG = 0x10,
};

void A_SetTranslucent(AActor* self, double alpha, int mode);
void A_SetRenderStyle(AActor* self, double alpha, int style);
int GetRenderStyle(const AActor* self);
void A_FadeIn(AActor* self, double step, int flags);
void A_FadeOut(AActor* self, double step, int flags);
void A_FadeTo(AActor* self, double target, double step, int flags);
void A_SetTranslation(AActor* self, FName translation);
bool A_CopySpriteFrame(AActor* self, int from, int to, int flags);
bool A_SetVisibleRotation(AActor* self, double angleStart, double angleEnd, double pitchStart, double pitchEnd,
	int flags, int selector);

// One particle around an actor; Ex selects the extended native's rules for
// the fade step, style, texture and roll.
struct FActorParticle
{
	uint32_t color = 0;
	int texture = 0;
	int style = 0;
	int flags = 0;
	int lifetime = 0;
	double size = 0;
	double angle = 0;
	TVector3<double> offset;
	TVector3<double> vel;
	TVector3<double> accel;
	double startAlpha = 1;
	double fadeStep = -1;
	double sizeStep = 0;
	double startRoll = 0;
	double rollVel = 0;
	double rollAccel = 0;
};
void A_SpawnParticle(AActor* self, const FActorParticle& particle, bool extended);
void A_SprayDecal(AActor* self, const FDecalSpray& decal);
void A_SetBlend(AActor* self, uint32_t color1, double alpha1, int tics, uint32_t color2, double alpha2);
