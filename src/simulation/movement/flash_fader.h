#pragma once
// A thinker that tints one player's screen from a start colour to an end
// colour over a number of tics, writing the player's blend every tic.

#include "objects/object_pointer.h"
#include "objects/thinker.h"

class AActor;
struct FLevelLocals;

class DFlashFader : public DThinker
{
	DECLARE_CLASS(DFlashFader, DThinker)
public:
	// Colours are fractions 0..1; time in seconds.
	void Construct(float r1, float g1, float b1, float a1, float r2, float g2, float b2, float a2, float time,
		AActor* who, bool terminate);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void Tick() override;
	size_t PropagateMark() override;
	size_t PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail) override;

	// The blend at the fraction of the way from start (0) to end (1).
	void SetBlend(float fraction);
	// The next tic ends the fader with an invisible end blend.
	void Cancel();
	AActor* WhoFor() { return forwho.Get(); }

	float blends[2][4] = {};
	int totaltics = 0;
	int remainingtics = 0;
	TObjPtr<AActor> forwho;
	bool endsInvisible = false;
};

// A new fader in list 100 of the level.
DFlashFader* P_CreateFlashFader(FLevelLocals* level, float r1, float g1, float b1, float a1, float r2, float g2,
	float b2, float a2, float time, AActor* who, bool terminate);
