// The level's conversation pages and the two indexes that lead a speaker to
// its first page.

#include "level/conversation_pages.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"

FStrifeDialogueNode::~FStrifeDialogueNode()
{
	FStrifeDialogueReply* reply = Children;
	while (reply != nullptr)
	{
		FStrifeDialogueReply* next = reply->Next;
		delete reply;
		reply = next;
	}
}

void FLevelLocals::SetConversation(int convid, PClassActor* info, int index)
{
	if (convid != -1) DialogueRootsById.Insert(convid, index);
	if (info != nullptr) DialogueRoots.Insert(info->ClassName, index);
}

int FLevelLocals::GetConversation(int convid)
{
	const int* root = DialogueRootsById.CheckKey(convid);
	return root != nullptr ? *root : -1;
}

int FLevelLocals::GetConversation(FName classname)
{
	const int* root = DialogueRoots.CheckKey(classname);
	return root != nullptr ? *root : -1;
}

int FLevelLocals::FindNode(const FStrifeDialogueNode* node)
{
	for (unsigned i = 0; i < StrifeDialogues.Size(); i++)
	{
		if (StrifeDialogues[i] == node) return int(i);
	}
	return -1;
}

void FLevelLocals::ClearConversations()
{
	for (FStrifeDialogueNode* node : StrifeDialogues) delete node;
	StrifeDialogues.Clear();
	DialogueRoots.Clear();
	DialogueRootsById.Clear();
}
