// The picture that stands for an inventory item on a status bar: its icon,
// its alternative HUD icon, or the sprite of its spawn or ready state.

#include "hud/status_bar.h"
#include "objects/class_registry.h"
#include "world/sprites.h"
#include "world/actor.h"
#include "world/state_labels.h"

namespace
{
FTextureID TextureField(AActor* item, const char* field)
{
	const int* value = static_cast<int*>(item->ScriptVar(FName(field), nullptr));
	return FTextureID(value != nullptr ? *value : -1);
}

// A state that shows a sprite; TNT1 (sprite 0) shows nothing.
bool ShowsSprite(const FState* state)
{
	return state != nullptr && state->sprite != 0;
}
}

FTextureID GetInventoryIcon(AActor* item, uint32_t flags, int* applyScale)
{
	if (applyScale != nullptr)
	{
		*applyScale = 0;
	}
	if (item == nullptr)
	{
		return FTextureID(0);
	}
	const FTextureID icon = TextureField(item, "Icon");
	const FTextureID altIcon = TextureField(item, "AltHUDIcon");
	FTextureID candidate;
	if ((flags & SDF_AltIconFirst) == 0)
	{
		if ((flags & SDF_SkipIcon) != 0 || !icon.isValid())
		{
			candidate = (flags & SDF_SkipAltIcon) != 0 ? FTextureID(0) : altIcon;
		}
		else
		{
			candidate = icon;
		}
	}
	else if ((flags & SDF_SkipAltIcon) != 0 || !altIcon.isValid())
	{
		candidate = (flags & SDF_SkipIcon) != 0 ? FTextureID(0) : icon;
	}
	else
	{
		candidate = altIcon;
	}
	if (candidate.isValid())
	{
		return candidate;
	}

	const FState* state = nullptr;
	if ((flags & SDF_SkipSpawnState) == 0 && ShowsSprite(item->SpawnState))
	{
		state = item->SpawnState;
		if (applyScale != nullptr && (flags & SDF_ForceScale) == 0)
		{
			*applyScale = 1;
		}
	}
	else if ((flags & SDF_SkipReadyState) == 0)
	{
		PClass* weapon = PClass::FindClass("Weapon");
		if (weapon != nullptr && item->GetClass()->IsDescendantOf(weapon))
		{
			const FState* ready = FindState(item->GetClass(), FName("Ready"));
			if (ShowsSprite(ready))
			{
				state = ready;
			}
		}
	}
	if (state == nullptr || state->sprite < 0 || unsigned(state->sprite) >= SpriteDefinitions.Size())
	{
		return candidate;
	}
	return SpriteDefinitions[unsigned(state->sprite)].GetSpriteFrame(state->Frame, 0, 0, nullptr);
}
