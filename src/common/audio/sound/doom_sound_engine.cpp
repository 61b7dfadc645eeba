#include "common/audio/sound/doom_sound_engine.h"

#include <cstring>

#include "filesystem/filesystem.h"

namespace
{
// The engine the program and every test start with: the table exists before
// the sound definitions are read.
DoomSoundEngine StartEngine;

struct InstallStartEngine
{
	InstallStartEngine()
	{
		if (GlobalSoundEngine == nullptr) GlobalSoundEngine = &StartEngine;
	}
};
InstallStartEngine StartEngineInstaller;
}

void DoomSoundEngine::CalcPosVel(int type, const void*, const float point[3], int, EChanFlags, FSoundID,
	TVector3<float>* position, TVector3<float>* velocity, FSoundChan*)
{
	*velocity = TVector3<float>(0, 0, 0);
	if (type == SourceUnattached && point != nullptr)
		*position = TVector3<float>(point[0], point[1], point[2]);
	else
		*position = ListenerRecord.position;
}

TArray<uint8_t> DoomSoundEngine::ReadSound(int lump)
{
	TArray<uint8_t> bytes;
	if (lump < 0 || lump >= fileSystem.GetNumEntries()) return bytes;
	FileSys::FileData data = fileSystem.ReadFile(lump);
	bytes.Resize(unsigned(data.size()));
	if (data.size() > 0) memcpy(bytes.Data(), data.bytes(), size_t(data.size()));
	return bytes;
}

int DoomSoundEngine::AddSoundLump(const char* logicalName, int lump, int pitchMask, int resourceId, int nearLimit)
{
	const int id = SoundEngine::AddSoundLump(logicalName, lump, pitchMask, resourceId, nearLimit);
	SoundTable[unsigned(id)].GameWords.Push(0);
	return id;
}
