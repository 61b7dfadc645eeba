#pragma once
// The conversation pages of a level: what a character says, the replies a
// player may take and what each costs, gives, runs and leads to. The level
// owns its pages (in load order) and each page its replies; the loaders fill
// them while the map loads and the conversation runtime reads them.

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

class PClass;
using PClassActor = PClass;

// An item an actor must hold: an amount below 0 asks only for possession;
// a check without a class or with amount 0 asks for nothing.
struct FStrifeDialogueItemCheck
{
	PClassActor* Item = nullptr;
	int Amount = -1;
};

struct FStrifeDialogueReply
{
	FStrifeDialogueReply* Next = nullptr;
	PClassActor* GiveType = nullptr;
	int ActionSpecial = 0;
	int Args[5] = {};
	int PrintAmount = 0;
	TArray<FStrifeDialogueItemCheck> ItemCheck;
	TArray<FStrifeDialogueItemCheck> ItemCheckRequire;
	TArray<FStrifeDialogueItemCheck> ItemCheckExclude;
	FString Reply;
	FString QuickYes;
	FString QuickNo;
	FString LogString;
	// 1-based within the speaker's conversation; 0 none.
	int NextNode = 0;
	int LogNumber = 0;
	FString NextNodeName;
	bool NeedsGold = false;
	// Taking the reply ends the talk (the next page only becomes the
	// speaker's current one); false goes on at the next page.
	bool CloseDialog = true;
};

struct FStrifeDialogueNode
{
	FStrifeDialogueNode() = default;
	~FStrifeDialogueNode();
	FStrifeDialogueNode(const FStrifeDialogueNode&) = delete;
	FStrifeDialogueNode& operator=(const FStrifeDialogueNode&) = delete;

	PClassActor* DropType = nullptr;
	// All met on entering the page: the talk moves on to ItemCheckNode.
	TArray<FStrifeDialogueItemCheck> ItemCheck;
	// The node's position in its level's page list.
	int ThisNodeNum = 0;
	// 1-based within the speaker's conversation; 0 or below none.
	int ItemCheckNode = 0;
	FString ThisNodeName;
	FString ItemCheckNodeName;
	PClassActor* SpeakerType = nullptr;
	FString SpeakerName;
	int SpeakerVoice = 0;
	FString Backdrop;
	FString Dialogue;
	FString Goodbye;
	// The replies in display order, chained through Next; the page owns
	// them.
	FStrifeDialogueReply* Children = nullptr;
	FName MenuClassName = NAME_None;
	FString UserData;
};
