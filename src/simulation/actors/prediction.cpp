#include "simulation/actors/prediction.h"

#include <algorithm>

#include "level/interpolation_path.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/actors/actor_image.h"
#include "simulation/movement/touching_lists.h"
#include "simulation/movement/world_links.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

CUSTOM_CVAR(Float, cl_rubberband_scale, 0.3f, Archived | GlobalSection)
{
	if (self < 0.f)
	{
		self = 0.f;
	}
	else if (self > 1.f)
	{
		self = 1.f;
	}
}

CUSTOM_CVAR(Float, cl_rubberband_threshold, 20.f, Archived | GlobalSection)
{
	if (self < 0.1f)
	{
		self = 0.1f;
	}
}

CUSTOM_CVAR(Float, cl_rubberband_minmove, 20.f, Archived | GlobalSection)
{
	if (self < 0.1f)
	{
		self = 0.1f;
	}
}

// Errors beyond the limit snap the view instead of pulling it; 0 never snaps.
CUSTOM_CVAR(Float, cl_rubberband_limit, 756.f, Archived | GlobalSection)
{
	if (self < 0.f)
	{
		self = 0.f;
	}
}

// Kept for configurations that set them; the prediction reads none of them.
CVAR(Bool, cl_noprediction, false, Archived | GlobalSection)
CVAR(Float, cl_predict_lerpscale, 0.05f, Archived | GlobalSection)
CVAR(Float, cl_predict_lerpthreshold, 2.0f, Archived | GlobalSection)

FPredictionLast PredictionLast;

namespace
{

sector_t* ContainerOf(msecnode_t* node) { return node->sector; }
FLinePortal* ContainerOf(portnode_t* node) { return node->portal; }

msecnode_t* AddNode(FTouchingList, sector_t* sector, AActor* actor, msecnode_t* next)
{
	return P_AddSecnode<FTouchingList>(sector, actor, next);
}
msecnode_t* AddNode(FRenderList, sector_t* sector, AActor* actor, msecnode_t* next)
{
	return P_AddSecnode<FRenderList>(sector, actor, next);
}
msecnode_t* AddNode(FSectorPortalList, sector_t* sector, AActor* actor, msecnode_t* next)
{
	return P_AddSecnode<FSectorPortalList>(sector, actor, next);
}
portnode_t* AddNode(FPortalLineList, FLinePortal* portal, AActor* actor, portnode_t* next)
{
	return P_AddPortalnode(portal, actor, next);
}

// One of the pawn's node lists as it was: the sectors (or line portals) in
// the pawn's order, and for each the node that preceded the pawn's node in
// that sector's list of things.
template<class List>
struct FTouchingBackup
{
	using Node = typename List::Node;
	using Container = typename List::Container;

	TArray<Container*> Containers;
	TArray<Node*> Predecessors;

	void Take(Node* head)
	{
		Containers.Clear();
		Predecessors.Clear();
		for (Node* node = head; node != nullptr; node = node->thingnext)
		{
			Containers.Push(ContainerOf(node));
			Predecessors.Push(node->listprev);
		}
	}

	// The list built anew from the backup, each node at its old place in its
	// container's list; head is the list the pawn holds now.
	Node* Rebuild(Node* head, AActor* actor) const
	{
		for (Node* node = head; node != nullptr; node = node->thingnext)
		{
			node->thing = nullptr;
		}
		P_DelSeclist<List>(head);

		Node* list = nullptr;
		for (unsigned i = Containers.Size(); i-- > 0;)
		{
			list = AddNode(List(), Containers[i], actor, list);
		}
		for (unsigned i = Containers.Size(); i-- > 0;)
		{
			if (Predecessors[i] != nullptr)
			{
				MoveAfter(Containers[i], actor, Predecessors[i]);
			}
		}
		return list;
	}

	// The new node sits at the head of the container's list; it goes back
	// behind its old predecessor when that is still in the list (an actor
	// pushed during the prediction may have relinked and freed it).
	static void MoveAfter(Container* container, AActor* actor, Node* predecessor)
	{
		Node* own = nullptr;
		bool predecessorLinked = false;
		for (Node* node = List::Head(container); node != nullptr; node = node->listnext)
		{
			if (node->thing == actor)
			{
				own = node;
			}
			predecessorLinked |= node == predecessor;
		}
		if (own == nullptr || !predecessorLinked || own == predecessor)
		{
			return;
		}
		if (own->listprev != nullptr)
		{
			own->listprev->listnext = own->listnext;
		}
		else
		{
			List::SetHead(container, own->listnext);
		}
		if (own->listnext != nullptr)
		{
			own->listnext->listprev = own->listprev;
		}
		own->listprev = predecessor;
		own->listnext = predecessor->listnext;
		if (predecessor->listnext != nullptr)
		{
			predecessor->listnext->listprev = own;
		}
		predecessor->listnext = own;
	}
};

// Everything one prediction disturbs, valid while the console player's
// prediction bit is set.
struct FPredictionBackup
{
	TArray<FRandom> RandomStates;
	player_t Player;
	AActor* Pawn = nullptr;
	FActorImage Image;
	TVector3<double> ViewOffset{ 0, 0, 0 };
	int ViewFlags = 0;
	FTouchingBackup<FTouchingList> SectorNodes;
	FTouchingBackup<FRenderList> RenderSectorNodes;
	FTouchingBackup<FSectorPortalList> PortalSectorNodes;
	FTouchingBackup<FPortalLineList> PortalLineNodes;
	TArray<AActor*> SectorThings;
};

FPredictionBackup& Backup()
{
	static FPredictionBackup backup;
	return backup;
}

// The objects the image refers to stay alive while it is held: the pawn
// may drop its own references during the predicted tics.
void MarkBackup()
{
	FPredictionBackup& backup = Backup();
	if (backup.Image.IsTaken())
	{
		backup.Image.MarkObjects();
		backup.Player.PropagateMark();
	}
}

void RegisterMarker()
{
	static bool registered = false;
	if (!registered)
	{
		GC::AddMarkerFunc(&MarkBackup);
		registered = true;
	}
}

// The pawn's selected inventory item, a field of the player classes' script;
// null for a pawn without one.
AActor** InventorySelection(AActor* pawn)
{
	PSymbol* symbol = pawn->GetClass()->FindSymbol(FName("InvSel"), true);
	auto* field = symbol != nullptr && symbol->IsKindOf(RUNTIME_CLASS(PField)) ? static_cast<PField*>(symbol) : nullptr;
	if (field == nullptr || (field->Flags & VARF_Meta) || field->Type == nullptr || !field->Type->isObjectPointer())
	{
		return nullptr;
	}
	return reinterpret_cast<AActor**>(reinterpret_cast<uint8_t*>(pawn) + field->Offset);
}

int GroupAt(FLevelLocals* level, double x, double y)
{
	subsector_t* subsector = level->PointInSubsector(x, y);
	return subsector != nullptr && subsector->sector != nullptr ? subsector->sector->PortalGroup : 0;
}

} // namespace

void P_PredictionLerpReset()
{
	PredictionLast = FPredictionLast();
}

void P_LerpCalculate(AActor* pawn, const TVector3<double>& from, TVector3<double>& result, float scale,
	float threshold, float minMove)
{
	const TVector3<double> difference = from - pawn->pos;
	const double distance = difference.Length();
	if (distance <= std::max<double>(threshold, minMove))
	{
		result = pawn->pos;
		return;
	}
	const double move = std::min<double>(distance - minMove, distance * (1. - scale));
	const TVector3<double> unit = difference / distance;
	const DVector2 moved = pawn->Level->GetPortalOffsetPosition(pawn->pos.X, pawn->pos.Y, unit.X * move, unit.Y * move);
	result = { moved.X, moved.Y, pawn->pos.Z + unit.Z * move };
}

void P_PredictPlayer(player_t* player)
{
	if (singletics || demoplayback || player == nullptr || player->mo == nullptr)
	{
		return;
	}
	AActor* pawn = player->mo;
	FLevelLocals* level = pawn->Level;
	if (level == nullptr || consoleplayer < 0 || consoleplayer >= MAXPLAYERS || player != &players[consoleplayer] ||
		player->playerstate != PST_LIVE || !netgame || (player->cheats & CF_PREDICTING) || gametic == maketic)
	{
		return;
	}
	RegisterMarker();
	FPredictionBackup& backup = Backup();

	backup.RandomStates.Clear();
	FRandom::SaveRNGState(backup.RandomStates);
	backup.Player.CopyFrom(*player, false);
	backup.Pawn = pawn;
	backup.Image.Take(pawn);

	if (DViewPosition* view = LiveViewPosition(pawn))
	{
		backup.ViewOffset = view->Offset;
		backup.ViewFlags = view->Flags;
	}

	pawn->flags &= ~MF_PICKUP;
	pawn->flags2 &= ~MF2_CANPUSHWALLS;
	player->cheats |= CF_PREDICTING;

	backup.SectorNodes.Take(pawn->SectorNodes);
	backup.RenderSectorNodes.Take(pawn->RenderSectorNodes);
	backup.PortalSectorNodes.Take(pawn->PortalSectorNodes);
	backup.PortalLineNodes.Take(pawn->PortalLineNodes);

	backup.SectorThings.Clear();
	if (!(pawn->flags & MF_NOSECTOR) && pawn->Sector != nullptr)
	{
		for (AActor* thing = pawn->Sector->thinglist; thing != nullptr; thing = thing->snext)
		{
			backup.SectorThings.Push(thing);
		}
	}

	// The blockmap nodes leave their cells but keep their own links, so the
	// undo puts them back where they were; the predicted moves make new ones.
	for (FBlockNode* node = pawn->BlockNodeList; node != nullptr; node = node->chainnext)
	{
		if (node->cellnext != nullptr)
		{
			node->cellnext->cellprev = node->cellprev;
		}
		*node->cellprev = node->cellnext;
	}
	pawn->BlockNodeList = nullptr;

	const bool rubberband = PredictionLast.gametic >= 0 && cl_rubberband_scale > 0.f && cl_rubberband_scale < 1.f;
	const double threshold = std::max<double>(cl_rubberband_minmove, cl_rubberband_threshold);
	bool correct = false;
	bool snap = false;
	TVector3<double> expected{ 0, 0, 0 };

	for (int tic = gametic; tic < maketic; tic++)
	{
		R_ClearInterpolationPath();
		SkipViewInterpolation = false;
		pawn->renderflags &= ~RF_NOINTERPOLATEVIEW;

		if (rubberband && tic == PredictionLast.gametic)
		{
			const int group = pawn->Sector != nullptr ? pawn->Sector->PortalGroup : 0;
			const DVector2 shift = level->Displacement(PredictionLast.portalGroup, group);
			const double dx = pawn->pos.X - PredictionLast.pos.X + shift.X;
			const double dy = pawn->pos.Y - PredictionLast.pos.Y + shift.Y;
			const double dz = pawn->pos.Z - PredictionLast.pos.Z;
			const double distanceSquared = dx * dx + dy * dy + dz * dz;
			if (distanceSquared >= 1. / 4294967296. && distanceSquared > threshold * threshold)
			{
				correct = true;
				snap = cl_rubberband_limit > 0.f &&
					distanceSquared > double(cl_rubberband_limit) * double(cl_rubberband_limit);
				expected = pawn->pos;
			}
		}

		player->oldbuttons = player->cmd.ucmd.buttons;
		player->cmd = localcmds[tic % LOCALCMDTICS];

		pawn->Prev = pawn->pos;
		pawn->PrevRotation = pawn->Angles;
		pawn->PrevSectorGroup = pawn->Sector != nullptr ? pawn->Sector->PortalGroup : 0;
		pawn->PrevFieldOfView = pawn->player != nullptr ? pawn->player->FOV : pawn->CameraFOV;

		P_PlayerThink(player);
		pawn->CallTick();
		if (pawn->Flags & FlagDestroyed)
		{
			break;
		}
	}

	if (correct)
	{
		DPrintf(3,
			"Prediction mismatch at (%.3f, %.3f, %.3f)\nExpected: (%.3f, %.3f, %.3f)\nCorrecting to (%.3f, %.3f, "
			"%.3f)\n",
			PredictionLast.pos.X, PredictionLast.pos.Y, PredictionLast.pos.Z, expected.X, expected.Y, expected.Z,
			pawn->pos.X, pawn->pos.Y, pawn->pos.Z);
		if (snap)
		{
			pawn->renderflags |= RF_NOINTERPOLATEVIEW;
		}
		else
		{
			R_ClearInterpolationPath();
			pawn->renderflags &= ~RF_NOINTERPOLATEVIEW;
			TVector3<double> pulled;
			P_LerpCalculate(pawn, PredictionLast.pos, pulled, cl_rubberband_scale, cl_rubberband_threshold,
				cl_rubberband_minmove);
			pawn->PrevSectorGroup = PredictionLast.portalGroup;
			pawn->Prev = PredictionLast.pos;
			player->viewz = player->viewz - pawn->pos.Z + pulled.Z;
			pawn->pos = pulled;
		}
	}

	PredictionLast.gametic = maketic;
	PredictionLast.pos = pawn->pos;
	PredictionLast.portalGroup = GroupAt(level, pawn->pos.X, pawn->pos.Y);
}

void P_UnPredictPlayer()
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
	{
		return;
	}
	player_t* player = &players[consoleplayer];
	if (!(player->cheats & CF_PREDICTING))
	{
		return;
	}
	FPredictionBackup& backup = Backup();
	AActor* pawn = backup.Pawn;

	FRandom::RestoreRNGState(backup.RandomStates);

	AActor* camera = player->camera;
	if (camera != nullptr && (camera->Flags & FlagDestroyed))
	{
		camera = nullptr;
		player->camera = nullptr;
	}
	AActor** selected = InventorySelection(pawn);
	AActor* selection = selected != nullptr ? *selected : nullptr;
	const int inventorytics = player->inventorytics;
	const bool settingsController = player->settings_controller;

	player->CopyFrom(backup.Player, false);
	player->settings_controller = settingsController;
	player->camera = camera;

	// A pawn destroyed while it ran ahead has left the world already; there
	// is nothing of it to put back.
	if (pawn->Flags & FlagDestroyed)
	{
		backup.Image.Clear();
		return;
	}

	msecnode_t* portalSectorNodes = pawn->PortalSectorNodes;
	portnode_t* portalLineNodes = pawn->PortalLineNodes;
	pawn->PortalSectorNodes = nullptr;
	pawn->PortalLineNodes = nullptr;
	FLinkContext context;
	pawn->UnlinkFromWorld(&context);

	backup.Image.Restore(pawn);
	backup.Image.Clear();

	if (DViewPosition* view = LiveViewPosition(pawn))
	{
		view->Offset = backup.ViewOffset;
		view->Flags = backup.ViewFlags;
	}

	if (!(pawn->flags & MF_NOSECTOR) && pawn->Sector != nullptr)
	{
		sector_t* sector = pawn->Sector;
		sector->thinglist = nullptr;
		for (unsigned i = backup.SectorThings.Size(); i-- > 0;)
		{
			AActor* thing = backup.SectorThings[i];
			thing->snext = sector->thinglist;
			if (thing->snext != nullptr)
			{
				thing->snext->sectorLinkPrev = &thing->snext;
			}
			thing->sectorLinkPrev = &sector->thinglist;
			sector->thinglist = thing;
		}
	}
	// Rebuilt for a pawn without a sector too: its render lists exist, and
	// the image holds only the heads they had before the prediction.
	pawn->SectorNodes = backup.SectorNodes.Rebuild(context.SectorNodes, pawn);
	pawn->RenderSectorNodes = backup.RenderSectorNodes.Rebuild(context.RenderSectorNodes, pawn);
	pawn->PortalSectorNodes = backup.PortalSectorNodes.Rebuild(portalSectorNodes, pawn);
	pawn->PortalLineNodes = backup.PortalLineNodes.Rebuild(portalLineNodes, pawn);

	for (FBlockNode* node = pawn->BlockNodeList; node != nullptr; node = node->chainnext)
	{
		*node->cellprev = node;
		if (node->cellnext != nullptr)
		{
			node->cellnext->cellprev = &node->cellnext;
		}
	}

	selected = InventorySelection(pawn);
	if (selected != nullptr)
	{
		*selected = selection;
		GC::WriteBarrier(pawn, selection);
	}
	player->inventorytics = inventorytics;
}
