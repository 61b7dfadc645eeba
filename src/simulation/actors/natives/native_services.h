#pragma once
// The damage, removal, revival and effect operations the action natives of
// actors call. They belong to the damage, particle, decal and fader code;
// that code fills them at start-up, tests put recording fakes in, and a
// level without them gets the least form from DefaultActorNativeServices.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/vectors.h"

class AActor;
struct FLevelLocals;
struct line_t;

struct FParticleRequest
{
	FLevelLocals* level = nullptr;
	TVector3<double> pos;
	TVector3<double> vel;
	TVector3<double> accel;
	uint32_t color = 0;
	double startAlpha = 1;
	int lifetime = 0;
	double size = 0;
	double fadeStep = 0;
	double sizeStep = 0;
	int flags = 0;
	int texture = 0;
	int style = 0;
	double startRoll = 0;
	double rollVel = 0;
	double rollAccel = 0;
};

struct FDecalSpray
{
	FString name;
	double distance = 0;
	TVector3<double> offset;
	TVector3<double> direction;
	bool useBloodColor = false;
	uint32_t decalColor = 0;
	uint32_t translation = 0;
};

struct FFlashFade
{
	float red1 = 0, green1 = 0, blue1 = 0, alpha1 = 0;
	float red2 = 0, green2 = 0, blue2 = 0, alpha2 = 0;
	float seconds = 0;
	AActor* foreground = nullptr;
};

struct FActorNativeServices
{
	// Removes the actor from the level and its counts, unless it is a
	// player's pawn.
	void (*RemoveThing)(AActor* actor);
	// The damage dealt; 0 or less for none.
	int (*DamageMobj)(AActor* target, AActor* inflictor, AActor* source, int damage, FName damageType, int flags,
		DAngle angle);
	bool (*GiveBody)(AActor* actor, int amount, int maximum);
	void (*ExplodeMissile)(AActor* missile, line_t* line, AActor* target, bool onSky, FName damageType);
	bool (*ThingRaise)(AActor* thing, AActor* raiser, int flags);
	bool (*ThingCanRaise)(AActor* thing);
	void (*SetTranslation)(AActor* actor, FName translation);
	void (*SpawnParticle)(const FParticleRequest& particle);
	void (*SprayDecal)(AActor* actor, const FDecalSpray& decal);
	// Starts a screen blend for the actor's player, ended by itself when
	// done.
	void (*StartFlashFader)(FLevelLocals* level, const FFlashFade& fade);
};
extern FActorNativeServices ActorNativeServices;
FActorNativeServices DefaultActorNativeServices();
