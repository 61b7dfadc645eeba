// Talking: the use key opens the dialogue of a talker the player faces,
// unless that talker is dead or fighting; scripts ask and start the same.

#include "simulation/actors/talking.h"

#include "scripting/vm/natives.h"
#include "simulation/actors/aiming.h"
#include "simulation/movement/line_trace.h"
#include "simulation/specials/dialogues/conversations.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// How far and in which fan a player looks for a talker.
constexpr double TalkRange = 128;
constexpr double TalkPitchRange = 35;
constexpr double TalkSideAngle = 5.625;

}

bool CanTalk(const AActor* actor)
{
	return actor->Conversation != nullptr && actor->health > 0 && !(actor->flags4 & MF4_INCOMBAT);
}

bool P_TalkFacing(AActor* player)
{
	for (const double offset : { 0.0, TalkSideAngle, -TalkSideAngle })
	{
		FTranslatedLineTarget found;
		P_AimLineAttack(player, player->Angles.Yaw + DAngle::fromDeg(offset), TalkRange, &found,
			DAngle::fromDeg(TalkPitchRange), ALF_NOFRIENDS_RULES | ALF_CHECKCONVERSATION | ALF_PORTALRESTRICT);
		AActor* target = found.linetarget;
		if (target == nullptr)
		{
			continue;
		}
		// The first actor met answers or ends the search.
		if (!CanTalk(target))
		{
			return false;
		}
		target->ConversationAnimation(0);
		P_StartConversation(target, player, true, true);
		return true;
	}
	return false;
}

namespace
{

int CanTalkDirect(AActor* self)
{
	return CanTalk(self);
}

int HasConversationDirect(AActor* self)
{
	return self->Conversation != nullptr;
}

int StartConversationDirect(AActor* self, AActor* player, int facetalker, int saveangle)
{
	if (player == nullptr) NullParam("player");
	if (!CanTalk(self))
	{
		return false;
	}
	self->ConversationAnimation(0);
	P_StartConversation(self, player, facetalker != 0, saveangle != 0);
	return true;
}

}

VELMOR_NATIVE_DIRECT(AActor, CanTalk, CanTalkDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, CanTalk(self));
}

VELMOR_NATIVE_DIRECT(AActor, HasConversation, HasConversationDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, self->Conversation != nullptr);
}

VELMOR_NATIVE_DIRECT(AActor, StartConversation, StartConversationDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* player = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	const int facetalker = paramCount > 2 ? param[2].i : 1;
	const int saveangle = paramCount > 3 ? param[3].i : 1;
	return NativeReturnInt(ret, returnCount, StartConversationDirect(self, player, facetalker, saveangle));
}
