// Actors standing in the mouth of a two-way line portal: the traversal of
// the other side never reaches their sectors, so they are drawn there once
// more, carried through the portal for the moment of the drawing.

#include <cmath>
#include <unordered_set>

#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/fake_flat.h"
#include "render/scene/sprite.h"
#include "render/scene/view_setup.h"
#include "simulation/movement/line_portals.h"
#include "simulation/movement/touching_lists.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// The portal leads straight back: its destination's portal returns to its
// origin.
bool IsTwoWay(const FLevelLocals* level, const FLinePortal* portal)
{
	if (!(portal->mFlags & PORTF_PASSABLE) || portal->mOrigin == nullptr || portal->mDestination == nullptr) return false;
	const unsigned back = unsigned(portal->mDestination->portalindex);
	if (back >= level->linePortals.Size()) return false;
	const FLinePortal& other = level->linePortals[back];
	return other.mOrigin == portal->mDestination && other.mDestination == portal->mOrigin;
}

// The actor a camera check looks at: its master when it asks to be hidden
// with it.
AActor* ViewMaster(AActor* thing)
{
	if (!(thing->flags8 & MF8_MASTERNOSEE)) return thing;
	AActor* master = thing->master.Get();
	return master != nullptr ? master : thing;
}

} // namespace

void HWDrawInfo::ProcessActorsInPortal(FLinePortalSpan* span, area_t area)
{
	if (span == nullptr || Level == nullptr || span->validcount == ::validcount) return;
	span->validcount = ::validcount;
	const FRenderViewpoint& vp = view;
	std::unordered_set<AActor*> done;
	for (FLinePortal* portal : span->portals)
	{
		if (portal == nullptr || !IsTwoWay(Level, portal)) continue;
		const line_t* origin = portal->mOrigin;
		for (portnode_t* node = FPortalLineList::Head(portal); node != nullptr; node = node->thingnext)
		{
			AActor* thing = node->thing;
			if (thing == nullptr || thing->Sector == nullptr || (thing->Flags & FlagDestroyed) || !done.insert(thing).second)
				continue;

			AActor* master = ViewMaster(thing);
			if (!vp.ShowViewer && master == vp.camera &&
				std::fabs(master->pos.X - vp.ActorPos.X) < 2 && std::fabs(master->pos.Y - vp.ActorPos.Y) < 2)
			{
				double x = master->pos.X, y = master->pos.Y;
				P_TranslatePortalXY(origin, x, y);
				if (std::fabs(x - vp.ActorPos.X) < 2 && std::fabs(y - vp.ActorPos.Y) < 2) continue;
			}

			const TVector3<double> savedPos = thing->pos;
			const TVector3<double> savedPrev = thing->Prev;
			const DAngle savedYaw = thing->Angles.Yaw;
			double x = savedPos.X, y = savedPos.Y, z = savedPos.Z;
			P_TranslatePortalXY(origin, x, y);
			P_TranslatePortalZ(origin, z);
			P_TranslatePortalAngle(origin, thing->Angles.Yaw);
			thing->pos = TVector3<double>(x, y, z);
			thing->Prev += thing->pos - savedPos;

			sector_t copy;
			sector_t* sector = hw_FakeFlat(thing->Sector, area, false, &copy);
			if (R_ShouldDrawSpriteShadow(thing))
			{
				HWSprite shadow;
				shadow.Process(this, thing, sector, area, 2, true);
			}
			HWSprite sprite;
			sprite.Process(this, thing, sector, area, 2, false);

			thing->pos = savedPos;
			thing->Prev = savedPrev;
			thing->Angles.Yaw = savedYaw;
		}
	}
}
