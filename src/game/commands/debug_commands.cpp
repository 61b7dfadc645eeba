// The console's looks into the running level for debugging: dynamic lights,
// decals, portal groups, 3D floors, compatibility words, angle conversion and the
// renderer's capabilities, and the "interpolations" statistics page.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/dispatch.h"
#include "game/display/display.h"
#include "level/dynamic_light.h"
#include "render/scene/surface_lights.h"
#include "render/scene/view_setup.h"
#include "textures/textures.h"
#include "simulation/actors/level_serialization.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/movement/extra_floors.h"
#include "utility/printf.h"
#include "utility/stats.h"
#include "world/net_command_stream.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/sprites.h"
#include "world/world_state.h"

namespace
{

FString BitString(uint32_t value)
{
	if (value == 0)
	{
		return "0";
	}
	FString bits;
	for (int bit = 31; bit >= 0; bit--)
	{
		if (bits.IsNotEmpty() || (value >> bit) & 1)
		{
			bits += ((value >> bit) & 1) ? '1' : '0';
		}
	}
	return bits;
}

void PrintSubsectorOutline(const subsector_t& subsector, const DVector2& displacement)
{
	for (uint32_t i = 0; i < subsector.numlines; i++)
	{
		const vertex_t* vertex = subsector.firstline[i].v1;
		Printf(PRINT_LOG, "(%.3f,%.3f), ", vertex->p.X + displacement.X, vertex->p.Y + displacement.Y);
	}
}

// The degrees-to-angle conversions compared by "angleconvtest". A double
// outside the 32-bit range does not convert to 32 bits, so the casts go
// through 64 bits and keep the low half, which is what a wrapping angle is.
uint32_t RoundedAngle(double value)
{
	// Adding 1.5 * 2^52 leaves the nearest integer in the low mantissa bits.
	const double shifted = value + 6755399441055744.0;
	uint64_t bits;
	static_assert(sizeof(bits) == sizeof(shifted));
	memcpy(&bits, &shifted, sizeof(bits));
	return uint32_t(bits);
}

uint32_t UnsignedAngle(double value)
{
	return uint32_t(uint64_t(int64_t(value)));
}

uint32_t SignedAngle(double value)
{
	return uint32_t(int32_t(uint32_t(int64_t(value))));
}

struct Capability
{
	const char* flag;
	const char* description;
};

const Capability Capabilities[] = {
	{ "RFF_FLATSPRITES", "Flat Sprites" },
	{ "RFF_MODELS", "3D Models" },
	{ "RFF_SLOPE3DFLOORS", "Sloped 3D floors" },
	{ "RFF_TILTPITCH", "Full Freelook" },
	{ "RFF_ROLLSPRITES", "Roll Sprites" },
	{ "RFF_UNCLIPPEDTEX", "Unclipped Sprites" },
	{ "RFF_MATSHADER", "Material Shaders" },
	{ "RFF_POSTSHADER", "Post-processing Shaders" },
	{ "RFF_BRIGHTMAP", "Brightmaps" },
	{ "RFF_COLORMAP", "Custom COLORMAP lumps" },
	{ "RFF_POLYGONAL", "Uses Polygon rendering" },
	{ "RFF_TRUECOLOR", "Truecolor Enabled" },
	{ "RFF_VOXELS", "Voxels" },
};

class Stat_interpolations : public FStat
{
public:
	Stat_interpolations() : FStat("interpolations") {}
	FString GetStats() override
	{
		if (Level == nullptr)
		{
			return FString();
		}
		return FStringf("%s: %d interpolations", Level->MapName.GetChars(), Level->interpolator.CountInterpolations());
	}
};

Stat_interpolations InterpolationsStat;

}

CCMD(listlights)
{
	if (Level == nullptr)
	{
		return;
	}
	int lights = 0;
	int shadowMapped = 0;
	int walls = 0;
	int sectors = 0;
	Printf("Lights for %s\n", Level->MapName.GetChars());
	for (FDynamicLight* light = Level->lights; light != nullptr; light = light->nextLight)
	{
		lights++;
		if (light->castsShadows)
		{
			shadowMapped++;
		}
		// Clears a link to an actor on its way out, which must not be read.
		AActor* target = LightTarget(light);
		Printf("%s at (%f, %f, %f), color = 0x%02x%02x%02x, radius = %f %s %s",
			target != nullptr ? target->GetClass()->TypeName() : "(none)", light->Pos.X, light->Pos.Y,
			light->Pos.Z, light->colorArgs[LIGHT_RED] & 0xFF, light->colorArgs[LIGHT_GREEN] & 0xFF,
			light->colorArgs[LIGHT_BLUE] & 0xFF, LightRadius(light), light->IsAttenuated() ? "attenuated" : "",
			light->castsShadows ? "shadowmapped" : "");
		if (target != nullptr && target->sprite >= 0 && unsigned(target->sprite) < SpriteDefinitions.Size())
		{
			const FTextureID frame =
				SpriteDefinitions[unsigned(target->sprite)].GetSpriteFrame(target->frame, 0, 0, nullptr);
			const FGameTexture* picture = TexMan.GetGameTexture(frame);
			Printf(", frame = %s ", picture != nullptr ? picture->GetName().GetChars() : "");
		}
		int lightWalls = 0;
		for (const FLightNode* node = light->touchingSides; node != nullptr; node = node->nextTarget)
		{
			lightWalls++;
		}
		int lightSectors = 0;
		for (const FLightNode* node = light->touchingSections; node != nullptr; node = node->nextTarget)
		{
			lightSectors++;
		}
		Printf("- %d walls, %d sectors\n", lightWalls, lightSectors);
		walls += lightWalls;
		sectors += lightSectors;
	}
	Printf("%i dynamic lights, %d shadowmapped, %d walls, %d sectors\n\n\n", lights, shadowMapped, walls, sectors);
}

CCMD(countdecals)
{
	if (Level == nullptr)
	{
		return;
	}
	Printf("%s: Counted %d impact decals, level counter is at %d\n", Level->MapName.GetChars(), CountImpactDecals(Level),
		Level->ImpactDecalCount);
}

CCMD(spray)
{
	if (players[consoleplayer].mo == nullptr || argv.argc() < 2)
	{
		Printf("Usage: spray <decal>\n");
		return;
	}
	Net_WriteInt8(NETCMD_SPRAY);
	Net_WriteString(argv[1]);
}

CCMD(hiddencompatflags)
{
	if (Level == nullptr)
	{
		return;
	}
	Printf("%s: %08x %08x %08x\n", Level->MapName.GetChars(), Level->forcedcompatflags, Level->forcedcompatflags2,
		Level->forcedbcompatflags);
}

CCMD(dumpportals)
{
	if (Level == nullptr)
	{
		return;
	}
	Printf("Portal groups for %s\n", Level->MapName.GetChars());
	for (unsigned i = 0; i < Level->sectorPortalGroups.Size(); i++)
	{
		const FSectorPortalGroup& group = Level->sectorPortalGroups[i];
		const DVector2 displacement = group.mDisplacement;
		const int plane = group.mPlane;
		Printf(PRINT_LOG, "Portal #%d, %s, displacement = (%f,%f)\n", int(i), plane == 0 ? "floor" : "ceiling",
			displacement.X, displacement.Y);
		Printf(PRINT_LOG, "Coverage:\n");
		for (const subsector_t& subsector : Level->subsectors)
		{
			const sector_t* sector = subsector.render_sector != nullptr ? subsector.render_sector : subsector.sector;
			if (sector == nullptr || sector->portals[plane] != &group)
			{
				continue;
			}
			Printf(PRINT_LOG, "\tSubsector %d (%d):\n\t\t", subsector.subsectornum, sector->sectornum);
			PrintSubsectorOutline(subsector, displacement);
			Printf(PRINT_LOG, "\n\t\tCovered by subsectors:\n");
			const FPortalCoverage& coverage = subsector.portalcoverage[plane];
			for (uint32_t index : coverage.subsectorIndices)
			{
				if (index >= Level->subsectors.Size())
				{
					continue;
				}
				const subsector_t& covering = Level->subsectors[index];
				Printf(PRINT_LOG, "\t\t\t%5d (%4d): ", covering.subsectornum,
					covering.sector != nullptr ? covering.sector->sectornum : -1);
				PrintSubsectorOutline(covering, DVector2(0, 0));
				Printf(PRINT_LOG, "\n");
			}
		}
	}
}

CCMD(dump3df)
{
	if (argv.argc() < 2 || Level == nullptr)
	{
		return;
	}
	const int number = atoi(argv[1]);
	if (number < 0 || unsigned(number) >= Level->sectors.Size())
	{
		Printf("Sector %d does not exist.\n", number);
		return;
	}
	sector_t* sector = &Level->sectors[unsigned(number)];
	if (sector->e == nullptr)
	{
		return;
	}
	const TArray<F3DFloor*>& floors = sector->e->extraFloors;
	for (unsigned i = 0; i < floors.Size(); i++)
	{
		const F3DFloor* floor = floors[i];
		Printf("FFloor %d @ top = %f (model = %d), bottom = %f (model = %d), flags = %s, alpha = %d %s %s\n", int(i),
			PlaneRefCenterZ(floor->top, sector), floor->top.model != nullptr ? floor->top.model->sectornum : -1,
			PlaneRefCenterZ(floor->bottom, sector), floor->bottom.model != nullptr ? floor->bottom.model->sectornum : -1,
			BitString(floor->flags).GetChars(), floor->alpha, (floor->flags & FF_EXISTS) ? "Exists" : "",
			(floor->flags & FF_DYNAMIC) ? "Dynamic" : "");
	}
}

CCMD(angleconvtest)
{
	Printf("Testing degrees to angle conversion:\n");
	for (double angle = -900; angle < 900; angle += 45)
	{
		const double value = angle * 4294967296.0 / 360.0;
		Printf("Angle = %.5f: xs_RoundToInt = %08x, unsigned cast = %08x, signed cast = %08x\n", angle,
			RoundedAngle(value), UnsignedAngle(value), SignedAngle(value));
	}
}

CCMD(r_showcaps)
{
	Printf("Renderer capabilities:\n");
	for (unsigned bit = 0; bit < sizeof(Capabilities) / sizeof(Capabilities[0]); bit++)
	{
		Printf("  %-18s: %s (%s)\n", Capabilities[bit].flag, (r_renderercaps & (1u << bit)) ? "Yes" : "No ",
			Capabilities[bit].description);
	}
}
