#include "draw2d/broken_lines.h"

#include "draw2d/font.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"

IMPLEMENT_CLASS(DBrokenLines, false, false)

FSerializer& Serialize(FSerializer& arc, const char* key, FBrokenLines& line, FBrokenLines*)
{
	if (arc.BeginObject(key))
	{
		arc("text", line.Text)("width", line.Width);
		arc.EndObject();
	}
	return arc;
}

void DBrokenLines::Serialize(FSerializer& arc)
{
	arc("lines", lines);
}

namespace
{
DBrokenLines* BreakLinesDirect(FFont* self, const FString& text, int maxWidth)
{
	auto* broken = Create<DBrokenLines>();
	broken->lines = V_BreakLines(self, maxWidth, text.GetChars(), true);
	return broken;
}

int CountDirect(DBrokenLines* self)
{
	return int(self->lines.Size());
}

int StringWidthDirect(DBrokenLines* self, int line)
{
	if (line < 0 || unsigned(line) >= self->lines.Size()) return -1;
	return int(self->lines[unsigned(line)].Width);
}

FString StringAtDirect(DBrokenLines* self, int line)
{
	// A line out of range reads as one byte that no text holds.
	if (line < 0 || unsigned(line) >= self->lines.Size()) return FString("\xFF");
	return self->lines[unsigned(line)].Text;
}
}

VELMOR_NATIVE_DIRECT(FFont, BreakLines, BreakLinesDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnPointer(ret, returnCount, BreakLinesDirect(self, NativeStringParam(param, 1), param[2].i));
}

VELMOR_NATIVE_DIRECT(DBrokenLines, Count, CountDirect)
{
	VELMOR_NATIVE_SELF(DBrokenLines);
	return NativeReturnInt(ret, returnCount, CountDirect(self));
}

VELMOR_NATIVE_DIRECT(DBrokenLines, StringWidth, StringWidthDirect)
{
	VELMOR_NATIVE_SELF(DBrokenLines);
	return NativeReturnInt(ret, returnCount, StringWidthDirect(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(DBrokenLines, StringAt, StringAtDirect)
{
	VELMOR_NATIVE_SELF(DBrokenLines);
	return NativeReturnString(ret, returnCount, StringAtDirect(self, param[1].i));
}
