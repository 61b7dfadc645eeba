// The crosshair image: looked up once per number and screen size class, and
// drawn tinted by the player's health.

#include <algorithm>
#include <cstdlib>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "hud/status_bar_core.h"
#include "world/actor.h"
#include "world/player.h"
#include "utility/color_space.h"
#include "utility/fstring.h"

CVAR(Color, crosshaircolor, 0xff0000, Archived)
CVAR(Int, crosshairhealth, 2, Archived)
CVARD(Float, crosshairscale, 0.5f, Archived, "changes the size of the crosshair")
CVAR(Bool, crosshairgrow, false, Archived)

FGameTexture* CrosshairImage = nullptr;

namespace
{
int LoadedCrosshairNumber = 0;

FGameTexture* FindCrosshair(const char* name)
{
	return TexMan.GetGameTexture(
		TexMan.CheckForTexture(name, TexUse_Graphic, TexLookup_AnyUseType | TexLookup_ShortNamesOnly));
}

// The crosshair number the console player's weapon asks for, 0 for none.
int WeaponCrosshair()
{
	if (crosshairforce)
	{
		return 0;
	}
	AActor* camera = players[ST_ConsolePlayer()].camera;
	if (camera == nullptr || camera->player == nullptr || camera->player->ReadyWeapon == nullptr)
	{
		return 0;
	}
	const int* number = static_cast<int*>(camera->player->ReadyWeapon->ScriptVar(FName("Crosshair"), nullptr));
	return number != nullptr ? *number : 0;
}

PalEntry CrosshairColor(int health)
{
	if (crosshairhealth == 2)
	{
		const int clamped = std::clamp(health, 0, 200);
		const float saturation = health < 150 ? 1.f : 1.f - (clamped - 150) / 100.f;
		float red, green, blue;
		HSVtoRGB(&red, &green, &blue, clamped * 1.2f, saturation, 1.f);
		return PalEntry(uint8_t(red * 255), uint8_t(green * 255), uint8_t(blue * 255));
	}
	if (crosshairhealth == 1)
	{
		if (health >= 85)
		{
			return PalEntry(0, 255, 0);
		}
		const int level = std::max(health, 25);
		if (health >= 55)
		{
			return PalEntry(uint8_t((85 - level) * 255 / 30), 255, 0);
		}
		return PalEntry(255, uint8_t((level - 25) * 255 / 30), 0);
	}
	return PalEntry(uint32_t(crosshaircolor));
}
}

void ST_LoadCrosshair(int number, bool alwaysLoad)
{
	if (!alwaysLoad && number == LoadedCrosshairNumber && CrosshairImage != nullptr)
	{
		return;
	}
	if (number == 0)
	{
		ST_UnloadCrosshair();
		return;
	}
	number = std::abs(number);
	const char size = drawer2D != nullptr && drawer2D->GetWidth() >= 640 ? 'B' : 'S';
	FGameTexture* image = FindCrosshair(FStringf("XHAIR%c%d", size, number).GetChars());
	if (image == nullptr)
	{
		image = FindCrosshair(FStringf("XHAIR%c1", size).GetChars());
	}
	if (image == nullptr)
	{
		image = FindCrosshair("XHAIRS1");
	}
	LoadedCrosshairNumber = number;
	CrosshairImage = image;
}

void ST_LoadCrosshair(bool alwaysLoad)
{
	int number = WeaponCrosshair();
	if (number == 0)
	{
		number = crosshair;
	}
	ST_LoadCrosshair(std::max(number, 0), alwaysLoad);
}

void ST_UnloadCrosshair()
{
	CrosshairImage = nullptr;
	LoadedCrosshairNumber = 0;
}

FGameTexture* ST_LoadedCrosshair()
{
	return CrosshairImage;
}

int ST_LoadedCrosshairNumber()
{
	return LoadedCrosshairNumber;
}

void ST_DrawCrosshair(int health, double x, double y, double scale, double angle)
{
	if (CrosshairImage == nullptr || drawer2D == nullptr)
	{
		return;
	}
	double factor = 1;
	if (crosshairscale > 0)
	{
		factor = double(float(crosshairscale) * float(drawer2D->GetHeight()) * 0.005f);
	}
	if (crosshairgrow)
	{
		factor *= scale;
	}
	const PalEntry color = CrosshairColor(health);
	DrawTexture(drawer2D, CrosshairImage, x, y, DrawTag_TargetWidth, int(factor * CrosshairImage->GetDisplayWidth()),
		DrawTag_TargetHeight, int(factor * CrosshairImage->GetDisplayHeight()), DrawTag_Angle, angle,
		DrawTag_AlphaMask, true, DrawTag_SolidColor, PalEntry(color.d & 0xffffff), DrawTag_End);
}
