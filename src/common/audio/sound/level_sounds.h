#pragma once
// Sound at the start of a level: the channels stop, the level's own sound
// definitions are loaded, the music state is reset, and the sounds the level
// uses are loaded ahead of play.

struct FLevelLocals;

void S_Start();
// The next level start loads its local SNDINFO and SNDSEQ whatever the last
// one had (start-up, after the definitions were read).
void S_ForgetLocalSoundDefinitions();
void S_ResetMusic();
void S_PrecacheLevel(FLevelLocals* level);
