// The shadow-blocker ray.

#include "simulation/actors/shadow_blockers.h"

#include "level/level_locals.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/trace.h"
#include "world/actor.h"

namespace
{

constexpr double UnaimedRange = 65536;

ETraceStatus CheckForShadowBlockers(FTraceResults& results, void*)
{
	if (results.HitType != TRACE_HitActor) return TRACE_Stop;
	return (results.HitActor->flags9 & MF9_SHADOWBLOCK) ? TRACE_Stop : TRACE_Skip;
}

} // namespace

AActor* TraceForShadowBlocker(AActor* shooter, AActor* target, double& penaltyFactor, const TVector3<double>& start)
{
	if (shooter == nullptr || shooter->Sector == nullptr) return nullptr;
	TVector3<double> direction;
	double length = UnaimedRange;
	if (target != nullptr && target->Sector != nullptr)
	{
		const DVector2 shift = shooter->Level->Displacement(target->Sector->PortalGroup, shooter->Sector->PortalGroup);
		const TVector3<double> toTarget(target->pos.X + shift.X - shooter->pos.X, target->pos.Y + shift.Y - shooter->pos.Y,
			target->pos.Z - shooter->pos.Z);
		length = toTarget.Length();
		// A target at the shooter's own spot leaves no direction to look in.
		if (length == 0) return nullptr;
		direction = toTarget / length;
	}
	else
	{
		direction = P_AttackDirection(shooter->Angles.Yaw, shooter->Angles.Pitch);
	}
	FTraceResults results;
	Trace(start, shooter->Sector, direction, length, 0xFFFFFFFFu, ML_BLOCKEVERYTHING_RAY, shooter, results, 0,
		CheckForShadowBlockers, nullptr);
	if (results.HitType != TRACE_HitActor || results.HitActor == nullptr) return nullptr;
	penaltyFactor = results.HitActor->ShadowPenaltyFactor;
	return results.HitActor;
}
