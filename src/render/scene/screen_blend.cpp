#include "render/scene/screen_blend.h"
#include "render/scene/view_queries.h"

#include <algorithm>
#include <climits>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "render/scene/light_settings.h"
#include "scripting/vm/vm.h"
#include "textures/special_colormaps.h"
#include "utility/palette_entry.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/viewpoint.h"
#include "world/world_state.h"

CVAR(Float, underwater_fade_scalar, 1.0f, Archived)
CVAR(Float, blood_fade_scalar, 1.0f, Archived)
CVAR(Float, pickup_fade_scalar, 1.0f, Archived)

const uint8_t PainAlphaTable[114] = {
	0, 8, 16, 23, 30, 36, 42, 47, 53, 58, 62, 67, 71, 75, 79, 83, 87, 90, 94, 97, 100, 103, 107, 109, 112, 115, 118,
	120, 123, 125, 128, 130, 133, 135, 137, 139, 141, 143, 145, 147, 149, 151, 153, 155, 157, 159, 160, 162, 164, 165,
	167, 169, 170, 172, 173, 175, 176, 178, 179, 181, 182, 183, 185, 186, 187, 189, 190, 191, 192, 194, 195, 196, 197,
	198, 200, 201, 202, 203, 204, 205, 206, 207, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 221,
	222, 223, 224, 225, 226, 227, 228, 229, 229, 230, 231, 232, 233, 234, 235, 235, 236, 237,
};

namespace
{

// A script virtual returning a colour, its slot looked up once per
// declaring class.
class ColorVirtual
{
public:
	explicit ColorVirtual(const char* name) : name(name) {}

	// The object's override; false when its class has none.
	bool Call(DObject* object, FName declaringName, uint32_t& color)
	{
		PClass* declaring = PClass::FindClass(declaringName);
		if (object == nullptr || declaring == nullptr)
		{
			return false;
		}
		if (declaring != owner)
		{
			owner = declaring;
			slot = GetVirtualIndex(declaring, name);
		}
		PClass* cls = object->GetClass();
		if (cls == nullptr || slot >= cls->Virtuals.Size() || cls->Virtuals[slot] == nullptr)
		{
			return false;
		}
		VMValue arguments[] = { VMValue(object) };
		int result = 0;
		VMReturn ret(&result);
		VMCall(cls->Virtuals[slot], arguments, 1, &ret, 1);
		color = uint32_t(result);
		return true;
	}

private:
	const char* name;
	PClass* owner = nullptr;
	uint32_t slot = 0xFFFFFFFFu;
};

ColorVirtual getBlendVirtual("GetBlend");
ColorVirtual getPainFlashVirtual("GetPainFlash");

// The bits of "paletteflash" that ask for the classic flash colours.
enum : int
{
	PaletteFlashPoison = 2,
	PaletteFlashIce = 4,
	PaletteFlashHazard = 8,
};

// "paletteflash" belongs to the status bar, which draws above this code;
// the setting is read by name.
int PaletteFlashBits()
{
	FBaseCVar* variable = FindCVar("paletteflash", nullptr);
	if (variable == nullptr)
	{
		return 0;
	}
	return variable->GetGenericRep(ECVarType::Int).Int;
}

void AddColor(PalEntry color, float alpha, float blend[4])
{
	V_AddBlend(color.r / 255.f, color.g / 255.f, color.b / 255.f, alpha, blend);
}

// The inventory chain from the pawn; an item being destroyed ends it and is
// unlinked, so the next walk does not meet it again.
template<class Visit>
void WalkInventory(AActor* pawn, Visit&& visit)
{
	TObjPtr<AActor>* link = &pawn->Inv;
	for (AActor* item = link->ForceGet(); item != nullptr; item = link->ForceGet())
	{
		if (IsBeingDestroyed(item))
		{
			*link = nullptr;
			return;
		}
		visit(item);
		link = &item->Inv;
	}
}

// The colour of the area the eye is in: a 3D floor's light band or the
// height sector's maps, else the sector's colormap.
uint32_t SectorBlend(const sector_t* sector, const TVector3<double>& eye)
{
	if (sector->e != nullptr && sector->e->extraFloors.Size() > 0)
	{
		const TArray<lightlist_t>& lights = sector->e->lightList;
		for (unsigned i = 0; i < lights.Size(); i++)
		{
			const secplane_t& lower = i + 1 < lights.Size() ? lights[i + 1].plane : sector->floorplane;
			if (lower.ZatPoint(eye.X, eye.Y) >= eye.Z)
			{
				continue;
			}
			if (lights[i].lightSource != nullptr && (lights[i].lightSource->flags & 0x08000000))
			{
				continue;
			}
			uint32_t color = lights[i].blendColor;
			if (color == uint32_t(sector->Colormap.FadeColor))
			{
				color = 0;
			}
			if ((color & 0xFF000000) == 0 && (color & 0xFFFFFF) != 0)
			{
				color |= 0x80000000;
			}
			return color;
		}
		return 0;
	}
	const sector_t* heights = sector->heightsec;
	if (heights != nullptr && !(sector->MoreFlags & SECMF_IGNOREHEIGHTSEC))
	{
		if (PlaneValueAt(heights->floorplane, eye) < -1. / 65536)
		{
			return heights->bottommap;
		}
		if (PlaneValueAt(heights->ceilingplane, eye) < -1. / 65536)
		{
			return heights->topmap;
		}
		return heights->midmap;
	}
	if (sector->colormapNumber != 0)
	{
		return uint32_t(sector->colormapNumber);
	}
	return sector->Level != nullptr ? uint32_t(uint8_t(sector->Level->globalcolormap)) : 0;
}

} // namespace

void V_AddBlend(float r, float g, float b, float a, float blend[4])
{
	if (a <= 0)
	{
		return;
	}
	const float combined = blend[3] + (1 - blend[3]) * a;
	const float keep = blend[3] / combined;
	blend[0] = blend[0] * keep + r * (1 - keep);
	blend[1] = blend[1] * keep + g * (1 - keep);
	blend[2] = blend[2] * keep + b * (1 - keep);
	blend[3] = combined;
}

void V_AddPlayerBlend(player_t* player, float blend[4], float maxinvalpha, int maxpainblend)
{
	AActor* pawn = player->mo;
	if (pawn != nullptr)
	{
		WalkInventory(pawn, [&](AActor* item) {
			uint32_t color = 0;
			if (!getBlendVirtual.Call(item, NAME_Inventory, color))
			{
				return;
			}
			const PalEntry entry(color);
			if (entry.a != 0)
			{
				const float alpha = entry.a / 255.f;
				AddColor(entry, alpha, blend);
				maxinvalpha = std::max(maxinvalpha, alpha);
			}
		});
	}

	if (player->bonuscount != 0)
	{
		const int count = int(pickup_fade_scalar * double(player->bonuscount) * 8);
		const float alpha = count > 128 ? 0.5f : count / 255.f;
		AddColor(PalEntry(gameinfo.pickupcolor), alpha, blend);
	}

	uint32_t painFlash = 0;
	if (pawn != nullptr && getPainFlashVirtual.Call(pawn, NAME_PlayerPawn, painFlash))
	{
		const PalEntry entry(painFlash);
		if (entry.a != 0)
		{
			// Scripts may write any damage count: the product is taken in 64
			// bits and the index kept inside the table.
			const int64_t scaled = int64_t(entry.a) * player->damagecount / 255;
			const int index = int(std::clamp<int64_t>(scaled, 0, 113));
			const int count = int(blood_fade_scalar * double(PainAlphaTable[index]));
			if (count != 0)
			{
				AddColor(entry, std::min(count, maxpainblend) / 255.f, blend);
			}
		}
	}

	const int paletteFlash = PaletteFlashBits();
	if (player->poisoncount != 0)
	{
		const int count = std::min(player->poisoncount, 64);
		if (paletteFlash & PaletteFlashPoison)
		{
			V_AddBlend(0.17254902f, 0.36078432f, 0.14117648f, ((count + 7) >> 3) * 0.1f, blend);
		}
		else
		{
			V_AddBlend(0.04f, 0.2571f, 0.f, float(count / 93.25714), blend);
		}
	}

	if (player->hazardcount != 0 && pawn != nullptr && pawn->Level != nullptr)
	{
		const int hazard = player->hazardcount;
		if (paletteFlash & PaletteFlashHazard)
		{
			if (hazard > 560 || (hazard & 8))
			{
				AddColor(PalEntry(pawn->Level->hazardflash), 0.125f, blend);
			}
		}
		else
		{
			AddColor(PalEntry(pawn->Level->hazardcolor), float(std::min(hazard / 8, 64) / 93.25714), blend);
		}
	}

	if (pawn != nullptr && pawn->DamageType == NAME_Ice)
	{
		if (paletteFlash & PaletteFlashIce)
		{
			V_AddBlend(0.f, 0.f, 224 / 255.f, 0.5f, blend);
		}
		else
		{
			V_AddBlend(0.25f, 0.25f, 0.853f, 0.4f, blend);
		}
	}

	blend[3] = std::min(blend[3], maxinvalpha);
}

std::array<float, 4> V_CalcBlend(sector_t* viewSector, uint32_t* modulate)
{
	float blend[4] = { 0, 0, 0, 0 };
	if (modulate != nullptr)
	{
		*modulate = 0xFFFFFFFF;
	}
	player_t& console = players[consoleplayer];
	if (IsBeingDestroyed(console.camera))
	{
		console.camera = nullptr;
	}
	AActor* camera = console.camera;
	player_t* player = camera != nullptr ? camera->player : nullptr;

	if (player != nullptr && (player->fixedcolormap != -1 || player->extralight == INT_MIN || player->fixedlightlevel != -1))
	{
		if (player->fixedlightlevel != -1 && player->fixedcolormap == -1 && player->mo != nullptr && modulate != nullptr)
		{
			WalkInventory(player->mo, [&](AActor* item) {
				if (IsOfClassNamed(item, NAME_PowerTorch))
				{
					double factor = 1;
					if (vid_rendermode >= 4)
					{
						factor = (7 - player->fixedlightlevel) / 70.0 + 0.8;
					}
					const uint32_t v = uint32_t(255 * std::min(1.0, factor));
					const uint32_t blue = gl_enhanced_nightvision ? v * 3 / 4 : v;
					*modulate = 0xFF000000 | (v << 16) | (v << 8) | blue;
				}
				else if (IsOfClassNamed(item, NAME_PowerLightAmp) && gl_enhanced_nightvision)
				{
					*modulate = 0xFF68FF68;
				}
			});
		}
	}
	else if (viewSector != nullptr)
	{
		uint32_t color = SectorBlend(viewSector, MainViewpoint.Pos);
		// A colormap number (no alpha) becomes the map's average colour; a
		// number that names no colormap gives none.
		if ((color & 0xFF000000) == 0 && (vid_rendermode == 4 || vid_rendermode == 1))
		{
			color = R_BlendForColormap(color);
		}
		const uint32_t alpha = color >> 24;
		if (alpha == 255)
		{
			if (modulate != nullptr && (color & 0xFFFFFF) != 0)
			{
				*modulate = color;
			}
		}
		else if (alpha != 0)
		{
			const int scaled = int(underwater_fade_scalar * double(alpha));
			AddColor(PalEntry(color), scaled / 255.f, blend);
		}
	}

	if (player != nullptr)
	{
		V_AddPlayerBlend(player, blend, 0.5f, 175);
	}
	if (camera != nullptr)
	{
		const player_t* tinted = camera->player != nullptr ? camera->player : &console;
		if (tinted->BlendA > 0)
		{
			V_AddBlend(tinted->BlendR, tinted->BlendG, tinted->BlendB, tinted->BlendA, blend);
		}
	}
	return { std::clamp(blend[0] * 255.f, 0.f, 255.f), std::clamp(blend[1] * 255.f, 0.f, 255.f),
		std::clamp(blend[2] * 255.f, 0.f, 255.f), blend[3] };
}

void V_DrawBlend(sector_t* viewSector)
{
	F2DDrawer* drawer = drawer2D;
	if (drawer == nullptr)
	{
		return;
	}
	uint32_t modulate = 0xFFFFFFFF;
	const std::array<float, 4> blend = V_CalcBlend(viewSector, &modulate);
	if (modulate != 0xFFFFFFFF)
	{
		FRenderStyle multiply = LegacyRenderStyles[STYLE_Multiply];
		Dim(drawer, PalEntry(modulate), 1, 0, 0, drawer->GetWidth(), drawer->GetHeight(), &multiply);
	}
	const uint32_t color = 0xFF000000 | (uint32_t(blend[0]) << 16) | (uint32_t(blend[1]) << 8) | uint32_t(blend[2]);
	Dim(drawer, PalEntry(color), blend[3], 0, 0, drawer->GetWidth(), drawer->GetHeight());
}
