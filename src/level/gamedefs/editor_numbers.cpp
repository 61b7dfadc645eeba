#include "level/gamedefs/editor_numbers.h"

TMap<int, EditorNumberEntry> EditorNumberMap;

EditorNumberEntry* FindEditorNumber(int number)
{
	return EditorNumberMap.CheckKey(number);
}
