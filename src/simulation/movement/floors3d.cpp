#include "simulation/movement/floors3d.h"

#include "simulation/movement/world_links.h"
#include "utility/stable_sort.h"

void P_Add3DFloor(sector_t* target, sector_t* control, line_t* master, uint32_t flags, int alpha)
{
	if (target == nullptr || control == nullptr || target->e == nullptr || control->e == nullptr) return;
	FLevelLocals* level = target->Level;
	if (level == nullptr) return;
	auto* floor = new F3DFloor;
	floor->model = control;
	floor->target = target;
	floor->master = master;
	floor->flags = flags;
	floor->alpha = alpha;
	level->ffloorStorage.Push(floor);
	target->e->ffloors.Push(floor);
	bool known = false;
	for (sector_t* attached : control->e->attached) known |= attached == target;
	if (!known) control->e->attached.Push(target);
}

void P_Recalculate3DFloors(sector_t* sector)
{
	if (sector == nullptr || sector->e == nullptr || sector->e->ffloors.Size() < 2) return;
	// Stable, so floors of equal height keep the order the map gave them.
	StableSort(sector->e->ffloors, [](const F3DFloor* a, const F3DFloor* b) {
		return a->model->GetPlaneTexZ(sector_t::ceiling) > b->model->GetPlaneTexZ(sector_t::ceiling);
	});
}

void P_Attach3dMidtexLinesToSector(sector_t* sector, int lineId, int tag, bool ceiling)
{
	if (sector == nullptr || sector->e == nullptr || sector->Level == nullptr) return;
	if (lineId == 0 && tag == 0) return;
	FLevelLocals* level = sector->Level;
	sectorextra_t& extra = *sector->e;
	const int which = ceiling ? 1 : 0;
	auto attachLine = [&](line_t* line) {
		if (line->backsector == nullptr || !(line->flags & ML_3DMIDTEX)) return;
		for (line_t* known : extra.AttachedLines[which])
		{
			if (known == line) return;
		}
		extra.AttachedLines[which].Push(line);
	};
	if (lineId != 0)
	{
		for (int index : level->tagManager.LinesWithID(lineId)) attachLine(&level->lines[unsigned(index)]);
	}
	if (tag != 0)
	{
		for (int index : level->tagManager.SectorsWithTag(tag))
		{
			sector_t* tagged = &level->sectors[unsigned(index)];
			extra.AttachedSectors[which].Push(tagged);
			for (int i = 0; i < tagged->LinesCount; i++) attachLine(tagged->Lines[i]);
		}
	}
}
