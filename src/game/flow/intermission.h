#pragma once
// The sequence between two levels: the maps' outro and intro cutscenes, the
// statistics screen and the text screens, handed to one cutscene runner.

#include <functional>

#include "utility/name.h"

class DObject;
struct CutsceneDef;
struct level_info_t;
struct FLevelLocals;

// Queues the sequence from one map to the next (either may be null) and
// runs it; the completion runs when it has finished (at once when there is
// nothing to show).
void RunIntermission(level_info_t* fromMap, level_info_t* toMap, DObject* intermissionController,
	DObject* statusScreen, std::function<void(bool)> completion);
// Runs a slideshow for the level (NAME_None: the level's own) in the
// intermission state; afterwards the game returns to the level.
void G_StartSlideshow(FLevelLocals* level, FName slideshow, int state);
