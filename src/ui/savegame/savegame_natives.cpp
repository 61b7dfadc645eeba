// The savegame manager as the load and save menus' scripts see it.

#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "ui/savegame/savegame_manager.h"
#include "utility/engine_errors.h"

VELMOR_NATIVE_FIELD(FSaveGameNode, SaveTitle)
VELMOR_NATIVE_FIELD(FSaveGameNode, Filename)
VELMOR_NATIVE_FIELD(FSaveGameNode, bOldVersion)
VELMOR_NATIVE_FIELD(FSaveGameNode, bMissingWads)
VELMOR_NATIVE_FIELD(FSaveGameNode, bNoDelete)

VELMOR_NATIVE_FIELD(FSavegameManager, WindowSize)
VELMOR_NATIVE_FIELD(FSavegameManager, quickSaveSlot)
VELMOR_NATIVE_FIELD(FSavegameManager, SaveCommentString)

VELMOR_NATIVE(FSavegameManager, GetManager)
{
	return NativeReturnPointer(ret, returnCount, &savegameManager);
}

VELMOR_NATIVE(FSavegameManager, ReadSaveStrings)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->ReadSaveStrings();
	return 0;
}

VELMOR_NATIVE(FSavegameManager, SavegameCount)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	return NativeReturnInt(ret, returnCount, int(self->SavegameCount()));
}

VELMOR_NATIVE(FSavegameManager, GetSavegame)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	FSaveGameNode* node = self->GetSavegame(param[1].i);
	if (node == nullptr)
	{
		ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "Bad savegame index");
	}
	return NativeReturnPointer(ret, returnCount, node);
}

VELMOR_NATIVE(FSavegameManager, InsertNewSaveNode)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->InsertNewSaveNode();
	return 0;
}

VELMOR_NATIVE(FSavegameManager, RemoveNewSaveNode)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	return NativeReturnInt(ret, returnCount, self->RemoveNewSaveNode());
}

VELMOR_NATIVE(FSavegameManager, ExtractSaveData)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	return NativeReturnInt(ret, returnCount, self->ExtractSaveData(param[1].i));
}

VELMOR_NATIVE(FSavegameManager, UnloadSaveData)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->UnloadSaveData();
	return 0;
}

VELMOR_NATIVE(FSavegameManager, ClearSaveStuff)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->ClearSaveStuff();
	return 0;
}

VELMOR_NATIVE(FSavegameManager, DrawSavePic)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	return NativeReturnInt(ret, returnCount, self->DrawSavePic(param[1].i, param[2].i, param[3].i, param[4].i));
}

VELMOR_NATIVE(FSavegameManager, SetFileInfo)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->SetFileInfo(param[1].i);
	return 0;
}

VELMOR_NATIVE(FSavegameManager, RemoveSaveSlot)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	return NativeReturnInt(ret, returnCount, self->RemoveSaveSlot(param[1].i));
}

VELMOR_NATIVE(FSavegameManager, LoadSavegame)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->LoadSavegame(param[1].i);
	return 0;
}

VELMOR_NATIVE(FSavegameManager, DoSave)
{
	VELMOR_NATIVE_SELF(FSavegameManager);
	self->DoSave(param[1].i, NativeStringParam(param, 2).GetChars());
	return 0;
}
