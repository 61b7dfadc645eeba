// Running conversations: a player who uses a character with a current page
// talks to it; the local player gets the conversation menu, and the reply
// chosen there reaches every machine as a net command, which each applies
// in the same tic (cost, items, special, log, next page).

#include <cstdio>

#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "draw2d/video.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/vm.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/actor_calls.h"
#include "simulation/specials/dialogues/conversation_hooks.h"
#include "simulation/specials/dialogues/conversations.h"
#include "utility/dmath.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/string_table.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/world_state.h"

FConversationHooks ConversationHooks;

CUSTOM_CVAR(Float, dlg_musicvolume, 1.0f, Archived)
{
	if (self < 0.f) self = 0.f;
	else if (self > 1.f) self = 1.f;
}

// The menu's random lines for characters without words of their own are
// drawn on each machine for itself.
FRandom pr_randomspeech("RandomSpeech", true);

namespace
{

// The last page shown to the local player and the reply taken there, which
// the menu preselects when the same page opens again; the menu's vertical
// position places the response texts.
FStrifeDialogueNode* PrevNode = nullptr;
int LastReply = 0;
int ConversationMenuY = 0;
// The status bar's id of the response texts ("TALK").
constexpr uint32_t ConversationResponseId = MakeHUDMessageId('T', 'A', 'L', 'K');

FSoundID SoundNamed(const char* name)
{
	return GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(name) : FSoundID();
}

bool IsLocal(const player_t* player)
{
	return player == &players[consoleplayer];
}

// Every check with a class and an amount other than 0 is met: the actor
// holds that exact item and, for an amount of 0 or more, at least as many.
bool CheckStrifeItem(AActor* actor, const FStrifeDialogueItemCheck& check)
{
	AActor* item = actor->FindInventory(check.Item);
	if (item == nullptr) return false;
	return check.Amount < 0 || *static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) >= check.Amount;
}

bool ChecksMet(AActor* actor, const TArray<FStrifeDialogueItemCheck>& checks)
{
	for (const FStrifeDialogueItemCheck& check : checks)
	{
		if (check.Item == nullptr || check.Amount == 0) continue;
		if (!CheckStrifeItem(actor, check)) return false;
	}
	return true;
}

// The page that opens after the item-check jumps from node for the pawn;
// visit, when given, sees every page on the way. A ring of pages that all
// pass their checks would jump for ever: one pass over the list at most.
FStrifeDialogueNode* FollowItemChecks(AActor* npc, AActor* pc, FStrifeDialogueNode* node,
	void (*visit)(FStrifeDialogueNode*, void*) = nullptr, void* context = nullptr)
{
	FLevelLocals* level = pc->Level;
	const unsigned count = level->StrifeDialogues.Size();
	for (unsigned jumps = 0; node != nullptr && jumps <= count; jumps++)
	{
		if (visit != nullptr) visit(node, context);
		if (node->ItemCheck.Size() == 0 || node->ItemCheck[0].Item == nullptr) break;
		if (!ChecksMet(pc, node->ItemCheck) || node->ItemCheckNode < 1) break;
		const int64_t index = int64_t(npc->ConversationRoot) + node->ItemCheckNode - 1;
		if (index < 0 || index >= int64_t(count)) break;
		node = level->StrifeDialogues[unsigned(index)];
	}
	return node;
}

void ShowResponse(const char* text)
{
	if (text == nullptr) return;
	if (*text == '$') text = LocalStrings.GetString(text + 1);
	if (text == nullptr) return;
	if (StatusBar != nullptr)
	{
		// Under the conversation menu, replacing the answer shown before.
		StatusBar->AttachMessage(new DHUDMessageFadeOut(nullptr, text, float(CleanWidth / 2) + 0.4f,
									 float(ConversationMenuY + CleanHeight / 2 - 110), CleanWidth, -CleanHeight,
									 CR_UNTRANSLATED, 3.f, 1.f),
			ConversationResponseId, DBaseStatusBar::HUDMSGLayer_Default);
		Printf(PRINT_HIGH | PRINT_NONOTIFY, "%s\n", text);
		return;
	}
	Printf("%s\n", text);
}

bool SlideshowPending()
{
	return gameaction == ga_intermission;
}

void RestoreAngle(player_t* player, AActor* npc)
{
	if (!(npc->flags8 & MF8_DONTFACETALKER)) npc->Angles.Yaw = DAngle::fromDeg(player->ConversationNPCAngle);
}

void ClearConversation(player_t* player)
{
	player->ConversationNPC = nullptr;
	player->ConversationPC = nullptr;
	player->ConversationNPCAngle = 0;
	player->ConversationFaceTalker = false;
}

void TakeCost(AActor* pawn, const FStrifeDialogueItemCheck& check)
{
	static VMFunction* take = nullptr;
	if (take == nullptr) PClass::FindFunction(&take, NAME_Actor, FName("TakeInventory"));
	if (take == nullptr) return;
	VMValue arguments[] = { VMValue(static_cast<DObject*>(pawn)), VMValue(static_cast<void*>(check.Item)),
		VMValue(check.Amount), VMValue(0), VMValue(0) };
	VMCall(take, arguments, 5, nullptr, 0);
}

// The reply's item given to the pawn; false when it could not be.
bool GiveReplyItem(player_t* player, AActor* pawn, PClassActor* type)
{
	if (!type->IsDescendantOf(FName("Inventory")))
	{
		if (IsLocal(player)) Printf("Attempting to give non-inventory item %s\n", type->TypeName());
		return false;
	}
	if (type->IsDescendantOf(FName("Weapon")) && pawn->FindInventory(type) != nullptr) return false;
	AActor* item = AActor::StaticSpawn(pawn->Level, type, TVector3<double>(0, 0, 0), NO_REPLACE);
	if (item == nullptr) return false;
	item->ClearCounters();
	if (type->ClassName == FName("FlameThrower"))
	{
		*static_cast<int*>(item->ScriptVar(FName("AmmoGive1"), nullptr)) = 40;
	}
	item->flags |= MF_DROPPED;
	if (!CallActors(SpecialActorCalls.TryPickup, item, pawn, nullptr))
	{
		item->Destroy();
		return false;
	}
	return true;
}

// The ending without a reply taken: no reply of that number, or its cost
// not met.
void EndWithoutReply(player_t* player, AActor* npc)
{
	RestoreAngle(player, npc);
	npc->flags5 &= ~MF5_INCONVERSATION;
	if (!SlideshowPending()) ClearConversation(player);
}

void HandleReply(player_t* player, bool isConsole, int nodenum, int replynum)
{
	AActor* npc = player->ConversationNPC.Get();
	AActor* pc = player->ConversationPC.Get();
	if (npc == nullptr || pc == nullptr) return;
	FLevelLocals* level = pc->Level;
	if (unsigned(nodenum) >= level->StrifeDialogues.Size()) return;
	FStrifeDialogueNode* node = level->StrifeDialogues[unsigned(nodenum)];

	// A reply counts only from a page the player can be shown: the
	// character's current page or one its item checks lead on to. A peer
	// naming any other page would take replies (items, specials) the game
	// never offered.
	struct Reach
	{
		FStrifeDialogueNode* wanted;
		bool found;
	} reach { node, false };
	FollowItemChecks(npc, pc, npc->Conversation, [](FStrifeDialogueNode* visited, void* context) {
		auto* r = static_cast<Reach*>(context);
		if (visited == r->wanted) r->found = true;
	}, &reach);
	if (!reach.found) return;

	FStrifeDialogueReply* reply = node->Children;
	for (int i = 0; reply != nullptr && i < replynum; i++) reply = reply->Next;
	if (reply == nullptr)
	{
		EndWithoutReply(player, npc);
		return;
	}

	if (!ChecksMet(pc, reply->ItemCheck))
	{
		if (isConsole && reply->QuickNo.IsNotEmpty()) ShowResponse(reply->QuickNo.GetChars());
		npc->ConversationAnimation(2);
		EndWithoutReply(player, npc);
		return;
	}

	npc->ConversationAnimation(1);
	bool success = true;
	if (reply->GiveType != nullptr)
	{
		success = GiveReplyItem(player, pc, reply->GiveType);
		if (reply->GiveType->IsDescendantOf(FName("SlideshowStarter")) && ConversationHooks.StartSlideshow != nullptr)
		{
			ConversationHooks.StartSlideshow(pc->Level);
		}
	}
	if (reply->ActionSpecial != 0)
	{
		if (P_ExecuteSpecial(pc->Level, reply->ActionSpecial, nullptr, pc, false, reply->Args[0], reply->Args[1],
				reply->Args[2], reply->Args[3], reply->Args[4]) != 0)
		{
			success = true;
		}
	}

	const char* response;
	if (success)
	{
		for (const FStrifeDialogueItemCheck& check : reply->ItemCheck)
		{
			if (check.Item == nullptr || check.Amount == 0) continue;
			// Keys, quest items and the Sigil prove something; paying with
			// them would lose the proof.
			if (check.Item->IsDescendantOf(FName("QuestItem")) || check.Item->IsDescendantOf(FName("Key")) ||
				check.Item->ClassName == FName("Sigil"))
			{
				continue;
			}
			TakeCost(pc, check);
		}
		response = reply->QuickYes.GetChars();
	}
	else
	{
		response = "$txt_haveenough";
	}

	if (reply->LogString.IsNotEmpty())
	{
		const char* log = reply->LogString.GetChars();
		if (*log == '$') log = LocalStrings.GetString(log + 1);
		player->SetLogText(log);
	}
	else if (reply->LogNumber != 0)
	{
		player->SetLogNumber(reply->LogNumber);
	}

	if (isConsole && response != nullptr && *response != 0) ShowResponse(response);

	if (reply->NextNode != 0)
	{
		const int64_t index = int64_t(npc->ConversationRoot) + reply->NextNode - 1;
		if (index >= 0 && index < int64_t(level->StrifeDialogues.Size()))
		{
			npc->Conversation = level->StrifeDialogues[unsigned(index)];
			if (!reply->CloseDialog)
			{
				if (!SlideshowPending())
				{
					P_StartConversation(npc, pc, player->ConversationFaceTalker, false);
					return;
				}
				S_StopSound(npc, CHAN_VOICE);
			}
		}
		else if (reply->NextNodeName.IsNotEmpty())
		{
			Printf("Next node %u ('%s') is invalid, no such dialog page\n", unsigned(index),
				reply->NextNodeName.GetChars());
		}
		else
		{
			Printf("Next node %u is invalid, no such dialog page\n", unsigned(index));
		}
	}

	RestoreAngle(player, npc);
	if (!SlideshowPending())
	{
		npc->flags5 &= ~MF5_INCONVERSATION;
		ClearConversation(player);
	}
	if (isConsole) I_SetMusicVolume(level->MusicVolume);
}

}

void P_StartConversation(AActor* npc, AActor* pc, bool facetalker, bool saveangle)
{
	if (npc == nullptr || pc == nullptr || pc->player == nullptr) return;
	player_t* player = pc->player;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && &players[i] != player && players[i].ConversationNPC.Get() == npc) return;
	}

	pc->Vel = TVector3<double>(0, 0, 0);
	player->Vel = TVector2<double>(0, 0);
	PlayIdle(pc);
	player->ConversationPC = pc;
	player->ConversationNPC = npc;
	npc->flags5 |= MF5_INCONVERSATION;
	FStrifeDialogueNode* CurNode = npc->Conversation;

	if (IsLocal(player) && gameinfo.chatSound.IsNotEmpty())
	{
		S_Sound(CHAN_VOICE, CHANF_UI, SoundNamed(gameinfo.chatSound.GetChars()), 1, ATTN_NONE);
	}

	npc->reactiontime = 2;
	player->ConversationFaceTalker = facetalker;
	if (saveangle) player->ConversationNPCAngle = npc->Angles.Yaw.Degrees();
	AActor* oldtarget = npc->target.Get();
	npc->target = pc;
	if (facetalker)
	{
		if (!(npc->flags8 & MF8_DONTFACETALKER)) CallActors(SpecialActorCalls.FaceTarget, npc);
		DVector2 displacement(0, 0);
		if (npc->Sector != nullptr && pc->Sector != nullptr && npc->Sector->PortalGroup != pc->Sector->PortalGroup)
		{
			displacement = pc->Level->Displacement(npc->Sector->PortalGroup, pc->Sector->PortalGroup);
		}
		pc->Angles.Yaw = DAngle::fromRad(
			dm_atan2(npc->pos.Y + displacement.Y - pc->pos.Y, npc->pos.X + displacement.X - pc->pos.X));
	}
	if ((npc->flags & MF_FRIENDLY) || (npc->flags4 & MF4_NOHATEPLAYERS)) npc->target = oldtarget;

	CurNode = FollowItemChecks(npc, pc, CurNode);
	if (CurNode == nullptr) return;

	if (CurNode->SpeakerVoice != 0)
	{
		S_Sound(npc, CHAN_VOICE, ChanNoPause, FSoundID(CurNode->SpeakerVoice), 1, 1);
	}

	if (!IsLocal(player)) return;
	if (CurNode->SpeakerVoice != 0) I_SetMusicVolume(dlg_musicvolume);
	if (CurNode != PrevNode)
	{
		// A new page starts with its first reply chosen.
		LastReply = 0;
	}
	if (ConversationHooks.OpenMenu != nullptr)
	{
		int position = 0;
		if (ConversationHooks.OpenMenu(CurNode, player, LastReply, &position)) ConversationMenuY = position;
	}
	PrevNode = CurNode;
}

void P_ResumeConversation()
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i]) continue;
		player_t* player = &players[i];
		AActor* npc = player->ConversationNPC.Get();
		AActor* pc = player->ConversationPC.Get();
		if (npc != nullptr && pc != nullptr) P_StartConversation(npc, pc, player->ConversationFaceTalker, false);
	}
}

void P_ConversationCommand(int code, int playerNumber, const uint8_t* payload, size_t length)
{
	if (playerNumber < 0 || playerNumber >= MAXPLAYERS) return;
	player_t* player = &players[playerNumber];
	if (demoplayback && ConversationHooks.CloseMenu != nullptr) ConversationHooks.CloseMenu();

	if (code != NETCMD_CONVERSATION)
	{
		if (AActor* npc = player->ConversationNPC.Get())
		{
			RestoreAngle(player, npc);
			npc->flags5 &= ~MF5_INCONVERSATION;
		}
		if (code == NETCMD_CONVCLOSE) ClearConversation(player);
		return;
	}
	// The bytes are read whatever becomes of them.
	if (payload == nullptr || length < 3) return;
	const int nodenum = int16_t(uint16_t(payload[0] << 8 | payload[1]));
	const int replynum = payload[2];
	HandleReply(player, IsLocal(player), nodenum, replynum);
}

void P_FreeStrifeConversations()
{
	PrevNode = nullptr;
	if (ConversationHooks.CloseMenu != nullptr) ConversationHooks.CloseMenu();
}

void SendConversationReply(int node, int reply)
{
	switch (node)
	{
	case -1:
		Net_WriteInt8(NETCMD_CONVCLOSE);
		break;
	case -2:
		Net_WriteInt8(NETCMD_CONVNULL);
		break;
	default:
		Net_WriteInt8(NETCMD_CONVERSATION);
		Net_WriteInt16(int16_t(uint16_t(node)));
		Net_WriteInt8(uint8_t(reply));
		break;
	}
	LastReply = reply;
}

bool ShouldSkipReply(FStrifeDialogueReply* reply, player_t* player)
{
	if (reply->Reply.IsEmpty()) return true;
	AActor* pc = player != nullptr ? player->ConversationPC.Get() : nullptr;
	if (pc == nullptr) return false;
	if (!ChecksMet(pc, reply->ItemCheckRequire)) return true;
	for (const FStrifeDialogueItemCheck& check : reply->ItemCheckExclude)
	{
		// An exclude check that names nothing excludes everyone.
		if (check.Item == nullptr || check.Amount == 0) return true;
		if (CheckStrifeItem(pc, check)) return true;
	}
	return false;
}
