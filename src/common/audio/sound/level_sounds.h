#pragma once
// Sound at the start of a level: the channels stop and the level's music
// starts, the music state is reset, and the sounds the level uses are loaded
// ahead of play.

struct FLevelLocals;

void S_Start();
void S_ResetMusic();
void S_PrecacheLevel(FLevelLocals* level);
