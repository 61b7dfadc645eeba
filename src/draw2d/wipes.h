#pragma once
// Screen wipes: the transition from the screen before a change of game
// state to the one after it. Each frame of a wipe is built with the screen's
// 2D drawer.

#include <cstdint>

#include "textures/textures.h"

class FGameTexture;

// The game state the last frame was drawn for; the values -2, -3 and -4
// ask for a fade, burn or melt at the next change. It lives with the wipes
// so that the intermission's wiper steps can set it as well as the game.
extern int wipegamestate;
// Frames in which no wipe may start (set after an icon is drawn or a warp).
extern int NoWipe;

// Wipe types.
enum : int
{
	wipe_None = 0,
	wipe_Melt = 1,
	wipe_Burn = 2,
	wipe_Fade = 3,
};

class Wiper
{
public:
	Wiper() = default;
	virtual ~Wiper();
	Wiper(const Wiper&) = delete;
	Wiper& operator=(const Wiper&) = delete;

	// Advances by whole tics and draws; true when the wipe is done.
	virtual bool Run(int ticks) = 0;
	// Advances by a fraction of tics; a wiper that cannot interpolate is done.
	virtual bool RunInterpolated(double /*ticks*/) { return true; }
	virtual bool CanInterpolate() { return false; }
	// Takes both screens; the wiper deletes them.
	virtual void SetTextures(FGameTexture* startScreen, FGameTexture* endScreen);

	// A wiper of the type, null for an unknown type.
	static Wiper* Create(int type);

protected:
	FGameTexture* startScreen = nullptr;
	FGameTexture* endScreen = nullptr;
};

class Wiper_Crossfade : public Wiper
{
public:
	bool Run(int ticks) override;
	bool RunInterpolated(double ticks) override;
	bool CanInterpolate() override { return true; }

private:
	float fadeAmount = 0;
};

class Wiper_Melt : public Wiper
{
public:
	Wiper_Melt();
	bool Run(int ticks) override;
	bool RunInterpolated(double ticks) override;
	bool CanInterpolate() override { return true; }

	static constexpr int Columns = 320;
	// The drop of each screen column, in 200ths of the screen height.
	double columnY[Columns];

private:
	void DrawColumns();
};

// The 64x64 mask the burn blends the end screen through, white with the
// fire as alpha.
class FBurnTexture : public FTexture
{
public:
	FBurnTexture(int width, int height);
	FBitmap GetBgraBitmap(const PalEntry* remap, int* translucency) override;
	uint32_t* GetPixels() { return pixels.Data(); }

private:
	TArray<uint32_t> pixels;
};

class Wiper_Burn : public Wiper
{
public:
	~Wiper_Burn() override;
	bool Run(int ticks) override;
	void SetTextures(FGameTexture* startScreen, FGameTexture* endScreen) override;

	static constexpr int FireWidth = 64;
	static constexpr int FireHeight = 64;
	// The fire field and five rows below it that feed it.
	uint8_t burnArray[FireWidth * (FireHeight + 5)] = {};
	FBurnTexture* burnTexture = nullptr;
	int density = 4;
	int burnTime = 8;
};

// One step of the fire over a width x height field (width a power of two)
// with the rows below it; the next density, or -1 once the field has burnt
// through.
int wipe_CalcBurn(uint8_t* burnArray, int width, int height, int density);

// The frame loop that runs a wiper, PerformWipe, is the platform layer's
// (platform/screen_wipe.h): it holds the game clock and the sound.
