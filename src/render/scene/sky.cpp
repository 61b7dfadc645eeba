// The level's skies: which textures a plane shows, the record a sky portal
// draws from and the scrolling of each frame; the stretch decision when a
// level starts is the level's (level/sky_setup.cpp).
#include <cmath>

#include "console/cvars.h"
#include "utility/printf.h"
#include "level/level_locals.h"
#include "render/scene/level_render_data.h"
#include "render/scene/wall.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "render/scene/sky.h"

CVAR(Bool, gl_noskyboxes, false, 0)

namespace
{

// A sector's sky-transfer value: this flag and, in the low 30 bits, 1 + the
// index of the line whose side supplies the sky.
constexpr int SkyTransferFlag = 0x40000000;
constexpr int SkyTransferLineMask = 0x3FFFFFFF;

FGameTexture* SkyTexture(FTextureID id)
{
	return TexMan.GetGameTexture(id);
}

} // namespace

FTextureID GetSkyTexture(sector_t* sector, int plane, int layer)
{
	const FTextureID own = sector->planes[plane].skyTexture[layer];
	if (own.isValid()) return own;
	return layer == 0 ? sector->Level->skytexture1 : sector->Level->skytexture2;
}

void HWSkyInfo::init(HWDrawInfo*, sector_t* sector, int plane, int skyTransfer, PalEntry fade)
{
	*this = HWSkyInfo{};
	FLevelLocals* level = sector->Level;

	if ((skyTransfer & SkyTransferFlag) && (skyTransfer & SkyTransferLineMask) != 0)
	{
		const unsigned lineIndex = unsigned((skyTransfer & SkyTransferLineMask) - 1);
		line_t* line = lineIndex < level->lines.Size() ? &level->lines[lineIndex] : nullptr;
		side_t* side = line != nullptr ? line->sidedef[0] : nullptr;
		if (side != nullptr)
		{
			const int part =
				(level->flags & LEVEL_SWAPSKIES) && side->GetTexture(side_t::bottom).isValid() ? side_t::bottom : side_t::top;
			const FTextureID id = side->GetTexture(part);
			FGameTexture* transferred = id.isValid() ? TexMan.GetTranslatedGameTexture(id) : nullptr;
			if (transferred != nullptr && transferred->GetUseType() != TexUse_Null)
			{
				texture[0] = transferred;
				textureId = transferred->GetID();
				xOffset[0] = float(side->textures[part].xOffset * (360.0 / 65536.0));
				yOffset = float(side->textures[part].yOffset);
				mirrored = line->args[2] == 0;
				fadeColor = level->skyfog > 0 ? PalEntry(0, fade.r, fade.g, fade.b) : PalEntry(0);
				return;
			}
		}
	}

	const FTextureID first = GetSkyTexture(sector, plane, 0);
	const FTextureID second = GetSkyTexture(sector, plane, 1);
	if (level->flags & LEVEL_DOUBLESKY)
	{
		texture[1] = SkyTexture(first);
		xOffset[1] = level->hw_sky1pos;
		doubleSky = true;
	}
	if (((level->flags & (LEVEL_SWAPSKIES | LEVEL_DOUBLESKY)) || skyTransfer == SkyTransferFlag) && first != second)
	{
		texture[0] = SkyTexture(second);
		textureId = second;
		secondSky = true;
		xOffset[0] = level->hw_sky2pos;
	}
	else if (!doubleSky)
	{
		texture[0] = SkyTexture(first);
		textureId = level->skytexture1;
		xOffset[0] = level->hw_sky1pos;
	}
	fadeColor = level->skyfog > 0 ? PalEntry(0, fade.r, fade.g, fade.b) : PalEntry(0);
}

void R_UpdateSky(unsigned long long milliseconds)
{
	FLevelLocals* level = ::Level;
	if (level == nullptr) return;
	const double time = double(milliseconds);
	level->sky1pos = time * 65536 * level->skyspeed1;
	level->sky2pos = time * 65536 * level->skyspeed2;
	// The remainder keeps the dividend's sign, as the scroll direction does.
	level->hw_sky1pos = float(std::fmod(time * level->skyspeed1, 1024.0) * 90.0 / 256.0);
	level->hw_sky2pos = float(std::fmod(time * level->skyspeed2, 1024.0) * 90.0 / 256.0);
}
