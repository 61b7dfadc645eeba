#include "simulation/actors/actor_info_printing.h"

#include <cstddef>

#include "level/line_specials.h"
#include "objects/class_registry.h"
#include "utility/printf.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/actor_flags.h"
#include "world/states.h"

namespace
{

// Names of the legacy styles the dump shows; later numbers print "Custom".
const char* const StyleNames[] = { "None", "Normal", "Fuzzy", "SoulTrans", "OptFuzzy", "Stencil", "Translucent",
	"Add", "Shaded", "TranslucentStencil", "Shadow", "Subtract", "AddStencil", "AddShaded" };

int LegacyStyleNumber(FRenderStyle style)
{
	for (int i = 0; i < STYLE_Count; i++)
	{
		if (LegacyRenderStyles[i] == style)
		{
			return i;
		}
	}
	return STYLE_Count;
}

const char* ClassNameOf(TObjPtr<AActor>& reference)
{
	AActor* actor = reference.Get();
	return actor != nullptr ? actor->GetClass()->TypeName() : "-";
}

} // namespace

void PrintMiscActorInfo(AActor* query)
{
	if (query == nullptr)
	{
		return;
	}
	_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
	const struct
	{
		uint32_t value;
		int offset;
	} words[] = {
		{ query->flags, int(offsetof(AActor, flags)) },
		{ query->flags2, int(offsetof(AActor, flags2)) },
		{ query->flags3, int(offsetof(AActor, flags3)) },
		{ query->flags4, int(offsetof(AActor, flags4)) },
		{ query->flags5, int(offsetof(AActor, flags5)) },
		{ query->flags6, int(offsetof(AActor, flags6)) },
		{ query->flags7, int(offsetof(AActor, flags7)) },
		{ query->flags8, int(offsetof(AActor, flags8)) },
		{ query->flags9, int(offsetof(AActor, flags9)) },
	};
	_Pragma("GCC diagnostic pop")

	Printf("%s @ %p has the following flags:\n   flags: %x", query->GetTag(), static_cast<void*>(query), words[0].value);
	for (unsigned word = 0; word < sizeof(words) / sizeof(words[0]); word++)
	{
		if (word > 0)
		{
			Printf("\n   flags%u: %x", word + 1, words[word].value);
		}
		for (unsigned bit = 0; bit < 32; bit++)
		{
			if (words[word].value & (1u << bit))
			{
				Printf(" %s", GetFlagName(1u << bit, words[word].offset));
			}
		}
	}
	Printf("\nBounce flags: %x\nBounce factors: f:%f, w:%f", query->bounceflags, query->bouncefactor,
		query->wallbouncefactor);
	const int style = LegacyStyleNumber(query->RenderStyle);
	Printf("\nRender style = %i:%s, alpha %f\nRender flags: %x", style,
		style < int(sizeof(StyleNames) / sizeof(StyleNames[0])) ? StyleNames[style] : "Custom", query->Alpha,
		query->renderflags);
	const FLineSpecial* special = P_GetLineSpecialInfo(query->special);
	Printf("\nSpecial+args: %s(%i, %i, %i, %i, %i)\nspecial1: %i, special2: %i.",
		special != nullptr ? special->name : "None", query->args[0], query->args[1], query->args[2], query->args[3],
		query->args[4], query->special1, query->special2);
	Printf("\nTID: %d", query->tid);
	Printf("\nCoord= x: %f, y: %f, z:%f, floor:%f, ceiling:%f, height= %f", query->pos.X, query->pos.Y, query->pos.Z,
		query->floorz, query->ceilingz, query->Height);
	Printf("\nSpeed= %f, velocity= x:%f, y:%f, z:%f, combined:%f.\n", query->Speed, query->Vel.X, query->Vel.Y,
		query->Vel.Z, query->Vel.Length());
	Printf("Scale: x:%f, y:%f\n", query->Scale.X, query->Scale.Y);
	Printf("FriendlySeeBlocks: %d\n", query->friendlyseeblocks);
	Printf("Target: %s\n", ClassNameOf(query->target));
	Printf("Last enemy: %s\n", ClassNameOf(query->lastenemy));
	Printf("State:%s, Tics: %d\n", FState::StaticGetStateName(query->curstate).GetChars(), query->tics);
}
