#include "simulation/specials/movers/floor_transfers.h"

#include "level/tag_iterators.h"
#include "simulation/specials/movers/sector_queries.h"

bool EV_DoChange(FLevelLocals* level, line_t* line, EChange changetype, int tag)
{
	bool found = false;
	FSectorTagIterator it(level->tagManager, tag);
	for (int index; (index = it.Next()) >= 0;)
	{
		sector_t* sector = &level->sectors[unsigned(index)];
		found = true;
		const sector_t* model = nullptr;
		switch (changetype)
		{
		case EChange::FromModel:
			model = sector->FindModelFloorSector(CenterFloor(sector));
			break;
		case EChange::FromLine:
			if (line != nullptr) model = line->frontsector;
			break;
		}
		if (model == nullptr) continue;
		const FTextureID before = sector->GetTexture(sector_t::floor);
		sector->SetTexture(sector_t::floor, model->GetTexture(sector_t::floor));
		sector->TransferSpecial(model);
		if (sector->GetTexture(sector_t::floor) != before) AdjustFloorClip(sector);
	}
	return found;
}
