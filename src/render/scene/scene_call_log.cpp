#include "render/scene/scene_call_log.h"

#include "level/mapload/map_records.h"

FSceneCallLog* SceneCallLog = nullptr;

void LogSceneCall(ESceneCall kind, int index, const sector_t* front, const sector_t* back)
{
	if (SceneCallLog == nullptr)
	{
		return;
	}
	SceneCallLog->Add({kind, index, front != nullptr ? front->sectornum : -1, back != nullptr ? back->sectornum : -1});
}
