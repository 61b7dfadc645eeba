#include "draw2d/wipes.h"

#include <algorithm>
#include <cstring>

#include "console/game_state.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "textures/bitmap.h"
#include "textures/material.h"
#include "utility/random.h"

int wipegamestate = GS_DEMOSCREEN;
int NoWipe = 0;

namespace
{

// The burn's generator keeps counting across wipes, so consecutive burns
// do not start from the same fire.
uint32_t burnCounter = 0;

F2DDrawer* WipeDrawer()
{
	return drawer2D != nullptr ? drawer2D : &screenDrawer;
}

bool Flipped()
{
	return activeFrameBuffer != nullptr && activeFrameBuffer->CanvasTextureIsFlipped();
}

void DrawScreen(FGameTexture* screen, double y = 0)
{
	DrawTexture(WipeDrawer(), screen, 0, y, DrawTag_MirrorY, Flipped(), DrawTag_Masked, false, DrawTag_End);
}

} // namespace

Wiper::~Wiper()
{
	delete startScreen;
	delete endScreen;
}

void Wiper::SetTextures(FGameTexture* start, FGameTexture* end)
{
	startScreen = start;
	endScreen = end;
}

Wiper* Wiper::Create(int type)
{
	switch (type)
	{
	case wipe_Melt: return new Wiper_Melt;
	case wipe_Burn: return new Wiper_Burn;
	case wipe_Fade: return new Wiper_Crossfade;
	default: return nullptr;
	}
}

bool Wiper_Crossfade::Run(int ticks)
{
	return RunInterpolated(ticks);
}

bool Wiper_Crossfade::RunInterpolated(double ticks)
{
	fadeAmount += float(ticks);
	DrawScreen(startScreen);
	DrawTexture(WipeDrawer(), endScreen, 0, 0, DrawTag_MirrorY, Flipped(), DrawTag_Masked, false, DrawTag_Opacity,
		std::clamp(fadeAmount / 32.0f, 0.0f, 1.0f), DrawTag_End);
	return fadeAmount >= 32;
}

Wiper_Melt::Wiper_Melt()
{
	columnY[0] = -double(M_Random.GenRand32() & 15);
	for (int i = 1; i < Columns; i++)
	{
		const int step = int((M_Random.GenRand32() & 255) % 3) - 1;
		columnY[i] = std::clamp(columnY[i - 1] + step, -15.0, 0.0);
	}
}

void Wiper_Melt::DrawColumns()
{
	const double textureWidth = startScreen->GetTexelWidth();
	const double textureHeight = startScreen->GetTexelHeight();
	for (int i = 0; i < Columns; i++)
	{
		const double shift = std::max(columnY[i] * textureHeight / 200.0, 0.0);
		if (shift >= textureHeight)
		{
			continue;
		}
		const int left = int(i * textureWidth / Columns);
		const int right = int((i + 1) * textureWidth / Columns);
		DrawTexture(WipeDrawer(), startScreen, 0, shift, DrawTag_MirrorY, Flipped(), DrawTag_Masked, false,
			DrawTag_ScissorLeft, left, DrawTag_ScissorRight, right, DrawTag_End);
	}
}

bool Wiper_Melt::Run(int ticks)
{
	bool moved = false;
	DrawScreen(endScreen);
	for (int tick = 0; tick < ticks; tick++)
	{
		moved = false;
		for (double& y : columnY)
		{
			if (y >= 200)
			{
				continue;
			}
			if (y < 0)
			{
				y += 1;
			}
			else if (y < 16)
			{
				y += y + 1;
			}
			else
			{
				y = std::min(y + 8, 200.0);
			}
			moved = true;
		}
	}
	DrawColumns();
	return !moved;
}

bool Wiper_Melt::RunInterpolated(double ticks)
{
	bool moved = false;
	DrawScreen(endScreen);
	while (ticks > 0)
	{
		moved = false;
		const bool whole = ticks >= 1;
		for (double& y : columnY)
		{
			if (y >= 200)
			{
				continue;
			}
			if (whole)
			{
				y = y < 0 ? y + 1 : y < 16 ? y + (y + 1) : std::min(y + 8, 200.0);
			}
			else
			{
				y = y < 0 ? y + ticks : y < 16 ? y + ticks * (y + 1) : std::min(y + 8 * ticks, 200.0);
			}
			moved = true;
		}
		ticks -= 1;
	}
	DrawColumns();
	return !moved;
}

FBurnTexture::FBurnTexture(int width, int height) : FTexture(width, height)
{
	pixels.Resize(unsigned(width * height));
	std::fill(pixels.begin(), pixels.end(), 0u);
}

FBitmap FBurnTexture::GetBgraBitmap(const PalEntry*, int*)
{
	FBitmap bitmap(GetTexelWidth(), GetTexelHeight());
	memcpy(bitmap.GetPixels(), pixels.Data(), pixels.Size() * sizeof(uint32_t));
	return bitmap;
}

Wiper_Burn::~Wiper_Burn()
{
	// The end screen's material refers to the mask: it goes first.
	delete endScreen;
	endScreen = nullptr;
	if (burnTexture != nullptr)
	{
		burnTexture->DecRef();
	}
}

void Wiper_Burn::SetTextures(FGameTexture* start, FGameTexture* end)
{
	Wiper::SetTextures(start, end);
	burnTexture = new FBurnTexture(FireWidth, FireHeight);
	burnTexture->IncRef();
	if (FMaterial* material = FMaterial::ValidateTexture(endScreen, 0, true))
	{
		material->ClearLayers();
		material->AddTextureLayer(burnTexture, 0);
	}
}

bool Wiper_Burn::Run(int ticks)
{
	burnTime += ticks;
	bool burntThrough = false;
	for (int step = 0; step < ticks * 2 && !burntThrough; step++)
	{
		density = wipe_CalcBurn(burnArray, FireWidth, FireHeight, density);
		burntThrough = density < 0;
	}
	// The mask changed: its uploaded copies and the end screen's bound
	// material are stale.
	burnTexture->CleanHardwareTextures(true);
	endScreen->CleanHardwareData(false);
	uint32_t* mask = burnTexture->GetPixels();
	for (int i = 0; i < FireWidth * FireHeight; i++)
	{
		const uint32_t alpha = std::min(burnArray[i] * 2, 255);
		mask[i] = (alpha << 24) | 0xffffff;
	}
	DrawScreen(startScreen);
	DrawTexture(WipeDrawer(), endScreen, 0, 0, DrawTag_MirrorY, Flipped(), DrawTag_Masked, false,
		DrawTag_InternalFlag, DrawTag_End);
	return burntThrough || burnTime > 40;
}

int wipe_CalcBurn(uint8_t* burnArray, int width, int height, int density)
{
	// Feed the rows below the field with random heat.
	uint8_t* const below = burnArray + width * height;
	const uint32_t start = burnCounter;
	burnCounter += uint32_t(density / 3);
	for (int a = 0; a < density / 8; a++)
	{
		const int offset = int((start + uint32_t(a)) & uint32_t(width - 1));
		const uint32_t first = M_Random.GenRand32();
		const uint32_t second = M_Random.GenRand32();
		int value = int(first & 15) + int((first >> 3) & 31) + below[offset] + int(second & 31);
		value = std::min(value + 4, 255);
		below[offset] = uint8_t(value);
		below[2 * width + ((offset + width * 3 / 2) & (width - 1))] = uint8_t(value);
	}

	// Let it rise: every second line takes the heat from two and four lines
	// below.
	for (int line = 0; line <= height; line += 2)
	{
		uint8_t* const row = burnArray + line * width;
		for (int x = 0; x < width; x++)
		{
			const uint8_t* two = row + 2 * width;
			int top;
			// The first pixel wraps to the end of its line, the last one to the
			// start of the following line.
			if (x == 0)
			{
				top = two[x] + two[x + 1] + two[width - 1];
			}
			else
			{
				top = two[x - 1] + two[x] + two[x + 1];
			}
			const int bottom = row[x + 4 * width];
			int cooled = (top + bottom) >> 2;
			if (top + bottom >= 8)
			{
				cooled--;
			}
			row[x] = uint8_t(cooled);
			row[x + width] = uint8_t((cooled + bottom) >> 1);
		}
	}

	for (int i = 0; i < width * height; i++)
	{
		if (burnArray[i] < 126)
		{
			return std::min(density + 10, width * 7);
		}
	}
	return -1;
}

