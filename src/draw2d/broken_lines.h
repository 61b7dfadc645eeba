#pragma once
// Broken text as scripts hold it: the lines V_BreakLines made, kept in an
// object that saved games carry.

#include "console/display_callbacks.h"
#include "objects/object.h"
#include "objects/serializer.h"
#include "utility/tarray.h"

class DBrokenLines : public DObject
{
	DECLARE_CLASS(DBrokenLines, DObject)
public:
	DBrokenLines() = default;
	explicit DBrokenLines(TArray<FBrokenLines>&& broken) : lines(std::move(broken)) {}

	// Only the lines are saved, under "lines".
	void Serialize(FSerializer& arc) override;

	TArray<FBrokenLines> lines;
};

// One line as the object {"text": ..., "width": ...}.
FSerializer& Serialize(FSerializer& arc, const char* key, FBrokenLines& line, FBrokenLines* defaultValue);
