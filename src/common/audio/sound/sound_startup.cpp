// The sound definitions (SNDINFO), the sound sequences (SNDSEQ) and the
// reverb environments, read at start-up.

#include "common/audio/sound/sound_startup.h"

#include "common/audio/sound/level_sounds.h"
#include "common/audio/sound/reverb.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sndseq.h"

void S_InitData()
{
	S_ForgetLocalSoundDefinitions();
	S_ParseSndInfo(false);
	S_ParseSndSeq(-1);
	S_ParseReverbDef();
}
