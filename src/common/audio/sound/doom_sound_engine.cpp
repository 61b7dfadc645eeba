#include "common/audio/sound/doom_sound_engine.h"

#include <cmath>
#include <cstring>

#include "common/audio/sound/player_sounds.h"
#include "common/audio/sound/sndinfo.h"
#include "filesystem/filesystem.h"
#include "utility/printf.h"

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

void DoomSoundEngine::CalcPosVel(int type, const void* source, const float point[3], int channel, EChanFlags flags,
	FSoundID, TVector3<float>* position, TVector3<float>* velocity, FSoundChan*)
{
	if (position == nullptr) return;
	*velocity = TVector3<float>(0, 0, 0);
	if (SoundGameState.CalcPosVel != nullptr &&
		SoundGameState.CalcPosVel(type, source, point, channel, flags, ListenerRecord, position, velocity))
	{
		return;
	}
	if (type == SourceUnattached && point != nullptr)
		*position = TVector3<float>(point[0], point[1], point[2]);
	else
		*position = ListenerRecord.position;
}

bool DoomSoundEngine::ValidatePosVel(int type, const void* source, const TVector3<float>& position,
	const TVector3<float>& velocity)
{
	if (type != SourceActor) return true;
	auto invalid = [](const TVector3<float>& vector, float limit) {
		return fabsf(vector.X) > limit || fabsf(vector.Y) > limit || fabsf(vector.Z) > limit;
	};
	// Beyond the map's coordinate range, or moving faster than anything in
	// a map can: a broken actor, whose sound would only be noise.
	const bool badPosition = invalid(position, 1048576.f);
	const bool badVelocity = invalid(velocity, 73400320.f);
	const char* className = source != nullptr && SoundGameState.ActorClassName != nullptr
		? SoundGameState.ActorClassName(source)
		: nullptr;
	auto report = [&](const char* what, const TVector3<float>& vector) {
		Printf("\x1cGInvalid sound %s \x1cJ(%f, %f, %f)", what, vector.X, vector.Z, vector.Y);
		if (className != nullptr)
			Printf("\x1cG for actor of class \x1cJ%s\n", className);
		else
			Printf("\n");
	};
	if (badPosition) report("position", position);
	if (badVelocity) report("velocity", velocity);
	return !badPosition && !badVelocity;
}

bool DoomSoundEngine::CheckSoundLimit(sfxinfo_t* sfx, const TVector3<float>& position, int nearLimit,
	float limitRange, int sourceType, const void* source, int channel, float attenuation)
{
	// Only an actor's restart of its own sound overrides the near limit.
	return SoundEngine::CheckSoundLimit(sfx, position, nearLimit, limitRange, sourceType,
		sourceType == SourceActor ? source : nullptr, channel, attenuation);
}

FSoundID DoomSoundEngine::ResolveSound(const void* source, int type, FSoundID soundId, float& attenuation)
{
	if (!(S_PlayerSoundFlags(soundId) & SND_PlayerTemplate))
		return SoundEngine::ResolveSound(source, type, soundId, attenuation);
	const void* actor = type == SourceActor ? source : nullptr;
	if (SoundGameState.FindSkinnedSound != nullptr) return SoundGameState.FindSkinnedSound(actor, soundId);
	return S_LookupPlayerSound("player", 0, soundId);
}

void DoomSoundEngine::StopChannel(FSoundChan* channel)
{
	// A stopped actor sound that waits for a voice must not keep a pointer
	// to an actor that may go away.
	if (channel->VoiceHandle != nullptr && !(channel->ChanFlags & ChanEvicted) && channel->SourceType == SourceActor)
	{
		channel->Source = nullptr;
	}
	SoundEngine::StopChannel(channel);
}

void DoomSoundEngine::CacheSound(sfxinfo_t* sfx)
{
	if (sfx->GameWords.Size() > 0 && (sfx->GameWords[0] & SND_PlayerTemplate)) return;
	SoundEngine::CacheSound(sfx);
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
