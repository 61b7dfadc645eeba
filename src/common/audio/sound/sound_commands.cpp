// Console commands of the sound system: what the output says of itself, the
// sound table's listings, and playing or caching a sound by name.

#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "utility/printf.h"

CCMD(snd_status)
{
	if (soundRenderer != nullptr) soundRenderer->PrintStatus();
}

CCMD(snd_listdrivers)
{
	if (soundRenderer != nullptr) soundRenderer->PrintDriversList();
}

CCMD(soundlist)
{
	SoundEngine* engine = GlobalSoundEngine;
	for (int id = 0; id < engine->NumSounds(); id++)
	{
		const sfxinfo_t* sfx = engine->GetSfx(FSoundID(id));
		const char* name = sfx->Name.GetChars();
		if (sfx->IsRandom)
		{
			Printf("%3d. %s -> #%d {", id, name, sfx->LinkId);
			if (const FRandomChoiceList* list = engine->GetRandomList(sfx->LinkId))
			{
				for (FSoundID choice : list->Entries) Printf(" %s ", engine->GetSoundName(choice).GetChars());
			}
			Printf("}\n");
		}
		else if (S_PlayerSoundFlags(FSoundID(id)) & SND_PlayerTemplate)
		{
			Printf("%3d. %s <<player sound %d>>\n", id, name, sfx->LinkId);
		}
		else if (sfx->LumpNum >= 0)
		{
			Printf("%3d. %s (%s)\n", id, name, fileSystem.GetFileShortName(sfx->LumpNum));
		}
		else if (sfx->LinkId >= 0)
		{
			Printf("%3d. %s -> %s\n", id, name, engine->GetSoundName(FSoundID(sfx->LinkId)).GetChars());
		}
		else
		{
			Printf("%3d. %s **not present**\n", id, name);
		}
		Printf("    PitchMask = %d\n", sfx->PitchMask);
	}
}

CCMD(soundlinks)
{
	SoundEngine* engine = GlobalSoundEngine;
	for (int id = 0; id < engine->NumSounds(); id++)
	{
		const sfxinfo_t* sfx = engine->GetSfx(FSoundID(id));
		if (sfx->LinkId >= 0 && !sfx->IsRandom && !(S_PlayerSoundFlags(FSoundID(id)) & SND_PlayerTemplate))
		{
			Printf("%s -> %s\n", sfx->Name.GetChars(), engine->GetSoundName(FSoundID(sfx->LinkId)).GetChars());
		}
	}
}

CCMD(playsound)
{
	if (argv.argc() < 2) return;
	const FSoundID id = GlobalSoundEngine->FindSound(argv[1]);
	if (id.index() == 0)
	{
		Printf("'%s' is not a sound\n", argv[1]);
		return;
	}
	GlobalSoundEngine->StartSound(SourceNone, nullptr, nullptr, 0, ChanUI, id, 1.f, 0.f);
}

CCMD(cachesound)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: cachesound <sound> ...\n");
		return;
	}
	for (int i = 1; i < argv.argc(); i++)
	{
		const FSoundID id = GlobalSoundEngine->FindSound(argv[i]);
		if (id.index() > 0) GlobalSoundEngine->CacheSound(GlobalSoundEngine->GetSfx(id));
	}
}

CCMD(listsoundchannels)
{
	Printf("%s", GlobalSoundEngine->ListSoundChannels().GetChars());
}

CCMD(listsounds)
{
	SoundEngine* engine = GlobalSoundEngine;
	for (int id = 1; id < engine->NumSounds(); id++)
	{
		const sfxinfo_t* sfx = engine->GetSfx(FSoundID(id));
		Printf("%4d: name = %s, resId = %d, lumpnum = %d\n", id, sfx->Name.GetChars(), sfx->ResId, sfx->LumpNum);
	}
}
