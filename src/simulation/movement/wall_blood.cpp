// Blood on the walls behind a wounded actor.

#include "simulation/movement/wall_blood.h"

#include "console/cvars.h"
#include "level/level_locals.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "utility/dmath.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"

CVAR(Bool, cl_bloodsplats, true, Archived)

namespace
{

FRandom pr_tracebleed("TraceBleed");

constexpr double BleedDistance = 172;

bool Bleeds(const AActor* actor)
{
	if (!*cl_bloodsplats) return false;
	if ((actor->flags & MF_NOBLOOD) || (actor->flags5 & MF5_NOBLOODDECALS)) return false;
	if (actor->flags2 & (MF2_INVULNERABLE | MF2_DORMANT)) return false;
	return actor->player == nullptr || !(actor->player->cheats & CF_GODMODE);
}

// Half of each channel of the blood colour, marked as a colour.
uint32_t SplatColor(uint32_t bloodColor)
{
	if (bloodColor == 0) return 0;
	const uint32_t red = ((bloodColor >> 16) & 0xFF) >> 1;
	const uint32_t green = ((bloodColor >> 8) & 0xFF) >> 1;
	const uint32_t blue = (bloodColor & 0xFF) >> 1;
	return 0x01000000u | (red << 16) | (green << 8) | blue;
}

TVector3<double> Middle(const AActor* actor)
{
	return TVector3<double>(actor->pos.X, actor->pos.Y, actor->pos.Z + actor->Height / 2);
}

} // namespace

void P_TraceBleed(int damage, const TVector3<double>& pos, AActor* actor, DAngle angle, DAngle pitch)
{
	if (actor == nullptr || !Bleeds(actor)) return;
	int count;
	double noise;
	const char* decal = "BloodSplat";
	if (damage < 15)
	{
		if (damage < 11 && (pr_tracebleed() & 0xE0) < 0xA0) return;
		count = 1;
		noise = 0.0439453125;
	}
	else if (damage < 25)
	{
		count = 2;
		noise = 0.087890625;
	}
	else
	{
		noise = 0.17578125;
		if ((pr_tracebleed() & 0xF8) < 0x18)
		{
			count = 1;
			decal = "BloodSmear";
		}
		else
		{
			count = 3;
		}
	}

	const uint32_t color = SplatColor(actor->BloodColor);
	const uint32_t translation = color != 0 ? actor->BloodTranslation : 0;
	for (int i = 0; i < count; i++)
	{
		const int r1 = pr_tracebleed();
		const int r2 = pr_tracebleed();
		const DAngle splatPitch = pitch + DAngle::fromDeg(noise * (r2 - 128));
		const DAngle splatAngle = angle + DAngle::fromDeg(noise * (r1 - 128));
		FTraceResults bleed;
		if (Trace(pos, actor->Sector, P_AttackDirection(splatAngle, splatPitch), BleedDistance, 0,
				ML_BLOCKEVERYTHING_RAY, actor, bleed, TRACE_NoSky) &&
			bleed.HitType == TRACE_HitWall && bleed.HitLine != nullptr)
		{
			DImpactDecal::StaticCreate(actor->Level, FName(decal), bleed.HitPos, bleed.HitLine->sidedef[bleed.Side],
				bleed.ffloor, color, translation);
		}
	}
}

void P_TraceBleed(int damage, AActor* target, AActor* missile)
{
	if (target == nullptr || missile == nullptr || (missile->flags3 & MF3_BLOODLESSIMPACT)) return;
	const DVector2 offset = target->Level->Displacement(target->Sector->PortalGroup, missile->Sector->PortalGroup);
	const TVector2<double> toTarget(target->pos.X + offset.X - missile->pos.X, target->pos.Y + offset.Y - missile->pos.Y);
	DAngle pitch = DAngle::fromDeg(0);
	if (missile->Vel.Z != 0)
	{
		const double distance = dm_sqrt(toTarget.X * toTarget.X + toTarget.Y * toTarget.Y);
		pitch = -DAngle::fromDeg(dm_atan(missile->Vel.Z / distance) * (180. / 3.14159265358979323846));
	}
	const DAngle angle = DAngle::fromDeg(dm_atan2(toTarget.Y, toTarget.X) * (180. / 3.14159265358979323846));
	P_TraceBleed(damage, Middle(target), target, angle, pitch);
}

void P_TraceBleed(int damage, AActor* target, DAngle angle, DAngle pitch)
{
	if (target == nullptr) return;
	P_TraceBleed(damage, Middle(target), target, angle, pitch);
}

void P_TraceBleed(int damage, FTranslatedLineTarget* t, AActor* puff)
{
	if (t == nullptr || t->linetarget == nullptr || (puff != nullptr && (puff->flags3 & MF3_BLOODLESSIMPACT))) return;
	const DAngle pitch = DAngle::fromDeg((pr_tracebleed() - 128) * 0.0054931640625);
	P_TraceBleed(damage, Middle(t->linetarget), t->linetarget, t->sourceangle, pitch);
}

void P_TraceBleed(int damage, AActor* target)
{
	if (target == nullptr) return;
	const DAngle angle = DAngle::fromDeg(pr_tracebleed() * 1.40625);
	const DAngle pitch = DAngle::fromDeg((pr_tracebleed() - 128) * 0.0054931640625);
	P_TraceBleed(damage, Middle(target), target, angle, pitch);
}
