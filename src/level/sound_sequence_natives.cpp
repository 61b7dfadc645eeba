// The script side of sound sequences: starting, stopping and asking about
// them on actors and sectors, the nodes' own methods, and the console's
// "playsequence".

#include <cstdlib>

#include "console/dispatch.h"
#include "level/level_locals.h"
#include "level/sound_sequences.h"
#include "scripting/vm/natives.h"
#include "utility/printf.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

int IntArg(VMValue* param, int paramCount, int index)
{
	return index < paramCount ? param[index].i : 0;
}

// A name argument arrives as its index; one that was never made names
// nothing.
FName NameArg(VMValue* param, int paramCount, int index)
{
	const int value = IntArg(param, paramCount, index);
	return value > 0 && value < FName::NameData.NumNames ? FName(ENamedName(value)) : FName(NAME_None);
}

}

VELMOR_NATIVE(AActor, StartSoundSequenceID)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount,
		SN_StartSequence(self, IntArg(param, paramCount, 1), IntArg(param, paramCount, 2),
			IntArg(param, paramCount, 3), IntArg(param, paramCount, 4) != 0));
}

VELMOR_NATIVE(AActor, StartSoundSequence)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount,
		SN_StartSequence(self, NameArg(param, paramCount, 1), IntArg(param, paramCount, 2)));
}

VELMOR_NATIVE(AActor, StopSoundSequence)
{
	VELMOR_NATIVE_SELF(AActor);
	SN_StopSequence(self);
	return 0;
}

VELMOR_NATIVE(_Sector, StartSoundSequenceID)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnPointer(ret, returnCount,
		SN_StartSequence(self, IntArg(param, paramCount, 1), IntArg(param, paramCount, 2),
			IntArg(param, paramCount, 3), IntArg(param, paramCount, 4), IntArg(param, paramCount, 5) != 0));
}

VELMOR_NATIVE(_Sector, StartSoundSequence)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnPointer(ret, returnCount,
		SN_StartSequence(self, IntArg(param, paramCount, 1), NameArg(param, paramCount, 2),
			IntArg(param, paramCount, 3)));
}

VELMOR_NATIVE(_Sector, CheckSoundSequence)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnPointer(ret, returnCount, SN_CheckSequence(self, IntArg(param, paramCount, 1)));
}

VELMOR_NATIVE(_Sector, StopSoundSequence)
{
	VELMOR_NATIVE_SELF(sector_t);
	SN_StopSequence(self, IntArg(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(_Sector, IsMakingLoopingSound)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, SN_IsMakingLoopingSound(self));
}

VELMOR_NATIVE(DSeqNode, AddChoice)
{
	VELMOR_NATIVE_SELF(DSeqNode);
	self->AddChoice(IntArg(param, paramCount, 1), IntArg(param, paramCount, 2));
	return 0;
}

VELMOR_NATIVE(DSeqNode, GetSequenceName)
{
	VELMOR_NATIVE_SELF(DSeqNode);
	return NativeReturnInt(ret, returnCount, self->GetSequenceName().GetIndex());
}

VELMOR_NATIVE(DSeqNode, GetSequenceSlot)
{
	return NativeReturnInt(ret, returnCount,
		SN_GetSequenceSlot(IntArg(param, paramCount, 0), IntArg(param, paramCount, 1)).GetIndex());
}

VELMOR_NATIVE(DSeqNode, MarkPrecacheSounds)
{
	SN_MarkPrecacheSounds(IntArg(param, paramCount, 0), IntArg(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(DSeqNode, AreModesSameID)
{
	VELMOR_NATIVE_SELF(DSeqNode);
	return NativeReturnInt(ret, returnCount,
		self->AreModesSame(IntArg(param, paramCount, 1), IntArg(param, paramCount, 2), IntArg(param, paramCount, 3)));
}

VELMOR_NATIVE(DSeqNode, AreModesSame)
{
	VELMOR_NATIVE_SELF(DSeqNode);
	return NativeReturnInt(ret, returnCount,
		SN_AreModesSame(NameArg(param, paramCount, 1), IntArg(param, paramCount, 2), self->ModeNumber));
}

CCMD(playsequence)
{
	if (argv.argc() < 2 || argv.argc() > 3)
	{
		Printf("Usage: playsequence <sound sequence name> [choice number]\n");
		return;
	}
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS) return;
	AActor* pawn = players[consoleplayer].mo;
	if (pawn == nullptr) return;
	SN_StartSequence(pawn, argv[1], argv.argc() == 3 ? atoi(argv[2]) : 0);
}
