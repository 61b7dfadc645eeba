#pragma once
// Sound at the start of a level: the channels stop, the level's own sound
// definitions are loaded, and the sounds the level uses are loaded ahead of
// play. Paused music is stopped by the music (S_ResetMusic).

struct FLevelLocals;

void S_Start();
// The next level start loads its local SNDINFO and SNDSEQ whatever the last
// one had (start-up, after the definitions were read).
void S_ForgetLocalSoundDefinitions();
void S_PrecacheLevel(FLevelLocals* level);
