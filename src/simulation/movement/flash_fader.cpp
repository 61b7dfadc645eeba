#include "simulation/movement/flash_fader.h"

#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "world/actor.h"
#include "world/player.h"

IMPLEMENT_CLASS(DFlashFader, false, false)

void DFlashFader::Construct(float r1, float g1, float b1, float a1, float r2, float g2, float b2, float a2, float time,
	AActor* who, bool terminate)
{
	totaltics = remainingtics = int(time * 35.f);
	blends[0][0] = r1;
	blends[0][1] = g1;
	blends[0][2] = b1;
	blends[0][3] = a1;
	blends[1][0] = r2;
	blends[1][1] = g2;
	blends[1][2] = b2;
	blends[1][3] = a2;
	forwho = who;
	endsInvisible = terminate;
}

void DFlashFader::SetBlend(float fraction)
{
	AActor* who = forwho.Get();
	if (who == nullptr || who->player == nullptr) return;
	player_t* player = who->player;
	const float inverse = 1.f - fraction;
	player->BlendR = blends[0][0] * inverse + blends[1][0] * fraction;
	player->BlendG = blends[0][1] * inverse + blends[1][1] * fraction;
	player->BlendB = blends[0][2] * inverse + blends[1][2] * fraction;
	player->BlendA = blends[0][3] * inverse + blends[1][3] * fraction;
}

void DFlashFader::Tick()
{
	AActor* who = forwho.Get();
	if (who == nullptr || who->player == nullptr)
	{
		Destroy();
		return;
	}
	if (--remainingtics <= 0)
	{
		SetBlend(1.f);
		Destroy();
		return;
	}
	SetBlend(1.f - float(remainingtics) / float(totaltics));
}

void DFlashFader::Cancel()
{
	remainingtics = 0;
	blends[1][3] = 0;
}

void DFlashFader::OnDestroy()
{
	if (endsInvisible) blends[1][3] = 0;
	SetBlend(1.f);
	Super::OnDestroy();
}

void DFlashFader::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("totaltics", totaltics)("remainingtics", remainingtics);
	arc("forwho", forwho);
	TArray<float> values;
	if (arc.isWriting())
	{
		for (const auto& blend : blends)
		{
			for (float component : blend) values.Push(component);
		}
	}
	arc("blends", values);
	if (arc.isReading())
	{
		// A shorter array fills only its leading elements.
		for (unsigned i = 0; i < values.Size() && i < 8; i++) blends[i / 4][i % 4] = values[i];
	}
}

size_t DFlashFader::PropagateMark()
{
	GC::Mark(forwho.pp);
	return Super::PropagateMark();
}

size_t DFlashFader::PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail)
{
	size_t changed = Super::PointerSubstitution(old, replacement, nullOnFail);
	if (forwho.pp == old)
	{
		forwho.pp = static_cast<AActor*>(replacement);
		changed++;
	}
	return changed;
}

DFlashFader* P_CreateFlashFader(FLevelLocals* level, float r1, float g1, float b1, float a1, float r2, float g2,
	float b2, float a2, float time, AActor* who, bool terminate)
{
	DFlashFader* fader = Create<DFlashFader>();
	fader->Flags |= FlagJustSpawned;
	fader->Level = level;
	level->Thinkers.Link(fader, StatnumDefault);
	fader->Construct(r1, g1, b1, a1, r2, g2, b2, a2, time, who, terminate);
	return fader;
}
