// The console command dumpstates and the script natives on states.

#include <climits>

#include "console/dispatch.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/sprites.h"
#include "scripting/vm/natives.h"
#include "world/actor.h"
#include "world/skins.h"
#include "world/label_lists.h"
#include "simulation/actors/states/label_storage.h"
#include "textures/sprite_frames.h"
#include "utility/printf.h"

namespace
{
void DumpStateHelper(FStateLabels* list, const FString& prefix)
{
	FStateLabel* entries = list->Entries();
	for (int i = 0; i < list->Count; i++)
	{
		FStateLabel& entry = entries[i];
		if (entry.State != nullptr)
		{
			if (FState::StaticFindStateOwner(entry.State) != nullptr)
			{
				Printf(PRINT_LOG, "%s%s: %s\n", prefix.GetChars(), entry.Name.GetChars(),
					FState::StaticGetStateName(entry.State).GetChars());
			}
			else if (entry.State->DehIndex >= 0)
			{
				Printf(PRINT_LOG, "%s%s: DehExtra %d\n", prefix.GetChars(), entry.Name.GetChars(), entry.State->DehIndex);
			}
			else
			{
				Printf(PRINT_LOG, "%s%s: invalid\n", prefix.GetChars(), entry.Name.GetChars());
			}
		}
		if (entry.Children != nullptr)
		{
			DumpStateHelper(entry.Children, prefix + entry.Name.GetChars() + ".");
		}
	}
}

int DistanceTo(FState* self, FState* other)
{
	if (other == nullptr)
	{
		return INT_MIN;
	}
	PClassActor* owner = FState::StaticFindStateOwner(self);
	if (owner == nullptr || !OwnsState(GetOwnedStates(owner), other))
	{
		return INT_MIN;
	}
	return int(other - self);
}

bool ValidateSpriteFrame(FState* self)
{
	return self->sprite >= 0 && unsigned(self->sprite) < SpriteDefinitions.Size() && self->Frame < SpriteDefinitions[unsigned(self->sprite)].numframes;
}

PClassActor* ClassOf(VMValue* param, int index)
{
	auto* actor = static_cast<AActor*>(param[index].a);
	return actor != nullptr ? actor->GetClass() : nullptr;
}
}

VELMOR_NATIVE_FIELD(FState, NextState)
VELMOR_NATIVE_FIELD(FState, sprite)
VELMOR_NATIVE_FIELD(FState, Tics)
VELMOR_NATIVE_FIELD(FState, TicRange)
VELMOR_NATIVE_FIELD(FState, Frame)
VELMOR_NATIVE_FIELD(FState, UseFlags)
VELMOR_NATIVE_FIELD(FState, Misc1)
VELMOR_NATIVE_FIELD(FState, Misc2)

void DumpStates()
{
	for (PClassActor* cls : AllActorClasses)
	{
		Printf(PRINT_LOG, "State labels for %s\n", cls->TypeName());
		if (FStateLabels* list = GetStateLabelList(cls))
		{
			DumpStateHelper(list, "");
		}
		Printf(PRINT_LOG, "----------------------------\n");
	}
}

CCMD(dumpstates)
{
	DumpStates();
}

VELMOR_NATIVE(FState, DistanceTo)
{
	VELMOR_NATIVE_SELF(FState);
	FState* other = paramCount > 1 ? static_cast<FState*>(param[1].a) : nullptr;
	return NativeReturnInt(ret, returnCount, DistanceTo(self, other));
}

VELMOR_NATIVE(FState, ValidateSpriteFrame)
{
	VELMOR_NATIVE_SELF(FState);
	return NativeReturnInt(ret, returnCount, ValidateSpriteFrame(self));
}

// (rotation, skin, scale x, scale y, sprite, frame) -> texture, mirrored, scale.
VELMOR_NATIVE(FState, GetSpriteTexture)
{
	VELMOR_NATIVE_SELF(FState);
	if (paramCount < 7)
	{
		return 0;
	}
	const int rotation = param[1].i;
	const int skin = param[2].i;
	double scale[2] = { param[3].f, param[4].f };
	int sprite = param[5].i == -1 ? self->sprite : param[5].i;
	const int frame = param[6].i == -1 ? self->Frame : param[6].i;
	if (skin > 0 && unsigned(skin) < PlayerSkins.Size())
	{
		sprite = PlayerSkins[unsigned(skin)].sprite;
		scale[0] = PlayerSkins[unsigned(skin)].Scale.X;
		scale[1] = PlayerSkins[unsigned(skin)].Scale.Y;
	}
	// Sprite, frame and rotation come from scripts: outside the tables there
	// is no texture to give.
	int texture = -1;
	int mirrored = 0;
	if (sprite >= 0 && unsigned(sprite) < SpriteDefinitions.Size() && frame >= 0 && rotation >= 0 && rotation < 16)
	{
		const unsigned index = SpriteDefinitions[unsigned(sprite)].spriteframes + unsigned(frame);
		if (index < SpriteFrameRecords.Size())
		{
			texture = SpriteFrameRecords[index].Texture[rotation].GetIndex();
			mirrored = (SpriteFrameRecords[index].Flip >> rotation) & 1;
		}
	}
	int written = 0;
	if (returnCount > 0)
	{
		ret[0].SetInt(texture);
		written++;
	}
	if (returnCount > 1)
	{
		ret[1].SetInt(mirrored);
		written++;
	}
	if (returnCount > 2)
	{
		ret[2].SetVector(scale, 2);
		written++;
	}
	return written;
}

// (label, exact): the label against the class of self.
VELMOR_NATIVE(AActor, FindState)
{
	VELMOR_NATIVE_SELF(AActor);
	const int label = paramCount > 1 ? param[1].i : 0;
	const bool exact = paramCount > 2 && param[2].i != 0;
	return NativeReturnPointer(ret, returnCount, StateLabels.GetState(label, self->GetClass(), exact));
}

// (label): against the class of the actor that owns the calling state.
VELMOR_NATIVE(AActor, ResolveState)
{
	VELMOR_NATIVE_SELF(AActor);
	(void)self;
	PClassActor* owner = paramCount > 1 ? ClassOf(param, 1) : nullptr;
	const int label = paramCount > 3 ? param[3].i : 0;
	return NativeReturnPointer(ret, returnCount, StateLabels.GetState(label, owner, false));
}

// (name, exact)
VELMOR_NATIVE(AActor, FindStateByString)
{
	VELMOR_NATIVE_SELF(AActor);
	const FString& name = NativeStringParam(param, 1);
	const bool exact = paramCount > 2 && param[2].i != 0;
	return NativeReturnPointer(ret, returnCount, FindStateByString(self->GetClass(), name.GetChars(), exact));
}
