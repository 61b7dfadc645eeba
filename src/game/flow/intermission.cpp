#include "game/flow/intermission.h"

#include "common/audio/movies/screen_job.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "game/display/wipes.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "ui/intermission.h"
#include "utility/engine_errors.h"

namespace
{

void RunCompletionNow()
{
	std::function<void(bool)> completion = std::move(cutscene.completion);
	cutscene.completion = nullptr;
	if (completion)
	{
		completion(false);
	}
}

}

void RunIntermission(level_info_t* fromMap, level_info_t* toMap, DObject* intermissionController,
	DObject* statusScreen, std::function<void(bool)> completion)
{
	cutscene.runner = CreateRunner(false);
	GC::WriteBarrier(cutscene.runner);
	cutscene.completion = std::move(completion);

	cluster_info_t* fromCluster = fromMap != nullptr ? FindClusterInfo(fromMap->cluster) : nullptr;
	cluster_info_t* toCluster = toMap != nullptr ? FindClusterInfo(toMap->cluster) : nullptr;
	if (fromCluster == toCluster)
	{
		// Within one cluster its outro and intro would play between its own
		// maps.
		fromCluster = toCluster = nullptr;
	}

	if (fromMap != nullptr && !CreateCutscene(&fromMap->Outro, cutscene.runner, fromMap) && fromCluster != nullptr)
	{
		CreateCutscene(&fromCluster->Outro, cutscene.runner, fromMap);
	}
	VMFunction* transition = LookupFunction("DoomCutscenes.BuildMapTransition");
	VMValue params[] = {cutscene.runner, intermissionController, statusScreen};
	ScreenJobScriptCalls.call(transition, params, 3, nullptr, 0);
	if (toMap != nullptr && !CreateCutscene(&toMap->Intro, cutscene.runner, toMap) && toCluster != nullptr)
	{
		CreateCutscene(&toCluster->Intro, cutscene.runner, toMap);
	}

	if (ScreenJobValidate())
	{
		gameaction = ga_intermission;
		return;
	}
	DeleteScreenJob();
	RunCompletionNow();
}

void G_StartSlideshow(FLevelLocals* level, FName slideshow, int state)
{
	const FName selected = slideshow == NAME_None && level->info != nullptr ? level->info->SlideShow : slideshow;
	DObject* controller = F_StartIntermission(selected, state);
	RunIntermission(nullptr, nullptr, controller, nullptr, [](bool) {
		if (Level != nullptr)
		{
			Level->SetMusic();
		}
		gamestate = GS_LEVEL;
		wipegamestate = GS_LEVEL;
		gameaction = ga_resumeconversation;
	});
}
