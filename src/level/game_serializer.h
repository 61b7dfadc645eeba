#pragma once
// The serializer of game state: bound to one level, it saves pointers into
// that level's map data and into the process-wide tables (players, actor
// classes, states, sprites, terrain) as indices or names, which the loader
// rebuilds identically before a snapshot is read.

#include "objects/serializer.h"

struct FLevelLocals;
struct sector_t;
struct line_t;
struct side_t;
struct vertex_t;
struct FPolyObj;
struct player_t;
struct FStrifeDialogueNode;
struct FState;

class FDoomSerializer : public FSerializer
{
public:
	explicit FDoomSerializer(FLevelLocals* level) : Level(level)
	{
		soundNamesAreUnique = true;
	}

	FLevelLocals* Level;

	void CloseReaderCustom() override;
	FSerializer& Sprite(const char* key, int& sprite, int* defaultValue) override;
	FSerializer& StatePointer(const char* key, void* state, bool* found) override;
};

FSerializer& Serialize(FSerializer& arc, const char* key, sector_t*& value, sector_t** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, line_t*& value, line_t** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, side_t*& value, side_t** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, vertex_t*& value, vertex_t** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FPolyObj*& value, FPolyObj** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, player_t*& value, player_t** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FStrifeDialogueNode*& value, FStrifeDialogueNode** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FLevelLocals*& value, FLevelLocals** defaultValue);
FSerializer& SerializeActorClass(FSerializer& arc, const char* key, PClass*& value, PClass** defaultValue);
FSerializer& Serialize(FSerializer& arc, const char* key, FState*& value, FState** defaultValue, bool* found = nullptr);
FSerializer& SerializeTerrain(FSerializer& arc, const char* key, int& terrain, int* defaultValue);
FSerializer& SerializeArgs(FSerializer& arc, const char* key, int* args, int* defaultValue, int special);
