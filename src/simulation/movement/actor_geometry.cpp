// Distances and angles between actors that see through linked portals.

#include "level/level_locals.h"
#include "utility/dmath.h"
#include "world/actor.h"

namespace
{

// other's horizontal offset from self, in self's portal group unless
// absolute.
DVector2 OffsetTo(const AActor* self, const AActor* other, bool absolute)
{
	DVector2 delta(other->pos.X - self->pos.X, other->pos.Y - self->pos.Y);
	if (absolute || self->Level == nullptr || self->Sector == nullptr || other->Sector == nullptr) return delta;
	const int from = other->Sector->PortalGroup;
	const int to = self->Sector->PortalGroup;
	if (from != to)
	{
		const DVector2 shift = self->Level->Displacement(from, to);
		delta.X += shift.X;
		delta.Y += shift.Y;
	}
	return delta;
}

} // namespace

double AActor::Distance2D(const AActor* other, bool absolute) const
{
	const DVector2 delta = OffsetTo(this, other, absolute);
	return dm_sqrt(delta.X * delta.X + delta.Y * delta.Y);
}

double AActor::AngleTo(const AActor* other, bool absolute) const
{
	const DVector2 delta = OffsetTo(this, other, absolute);
	return dm_atan2(delta.Y, delta.X) * (180.0 / 3.14159265358979323846);
}
