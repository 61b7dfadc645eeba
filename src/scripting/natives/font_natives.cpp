// Fonts as scripts see them ("Font"): finding them by name and measuring
// their characters and texts.

#include <algorithm>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/string_table.h"
#include "textures/textures.h"
#include "draw2d/font.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{
FFont* CheckedFont(FFont* self)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return self;
}

// A text that begins with "$" names a string-table entry when the caller
// asks for localisation; an unknown entry stands for itself.
FString MeasuredText(const FString& text, int localize)
{
	if (localize != 0 && text.Len() > 0 && text[0] == '$')
	{
		return LocalStrings.GetString(text.GetChars() + 1);
	}
	return text;
}

FFont* GetFontDirect(int name)
{
	return V_GetFont(NativeName(name).GetChars(), nullptr);
}

FFont* FindFontDirect(int name)
{
	return FFont::FindFont(NativeName(name));
}

int GetCharWidthDirect(FFont* self, int code)
{
	return CheckedFont(self)->GetCharWidth(code);
}

int GetHeightDirect(FFont* self)
{
	return CheckedFont(self)->GetHeight();
}

int GetDisplacementDirect(FFont* self)
{
	return CheckedFont(self)->GetDisplacement();
}

double GetBottomAlignOffsetDirect(FFont* self, int code)
{
	return GetBottomAlignOffset(CheckedFont(self), code);
}

int StringWidthDirect(FFont* self, const FString& text, int localize)
{
	return CheckedFont(self)->StringWidth(MeasuredText(text, localize).GetChars(), 0);
}

int GetMaxAscenderDirect(FFont* self, const FString& text, int localize)
{
	return CheckedFont(self)->GetMaxAscender(MeasuredText(text, localize).GetChars());
}

int CanPrintDirect(FFont* self, const FString& text, int localize)
{
	return CheckedFont(self)->CanPrint(MeasuredText(text, localize).GetChars());
}

int FindFontColorDirect(int name)
{
	return V_FindFontColor(NativeName(name));
}

FString GetCursorDirect(FFont* self)
{
	const char cursor = char(CheckedFont(self)->GetCursor());
	return cursor != '\0' ? FString(&cursor, 1) : FString();
}

int GetGlyphHeightDirect(FFont* self, int code)
{
	const FGameTexture* glyph = CheckedFont(self)->GetChar(code, CR_UNTRANSLATED, nullptr);
	return glyph != nullptr ? int(glyph->GetDisplayHeight()) : 0;
}

int GetDefaultKerningDirect(FFont* self)
{
	return CheckedFont(self)->GetDefaultKerning();
}

double GetDisplayTopOffsetDirect(FFont* self, int code)
{
	const FGameTexture* glyph = CheckedFont(self)->GetChar(code, CR_UNDEFINED, nullptr);
	return glyph != nullptr ? glyph->GetTexelTopOffset() / double(glyph->GetScaleY()) : 0;
}

int GetCharDirect(FFont* self, int code, int* width)
{
	const FGameTexture* glyph = CheckedFont(self)->GetChar(code, CR_UNDEFINED, width);
	return glyph != nullptr ? glyph->GetID().GetIndex() : 0;
}
}

VELMOR_NATIVE_DIRECT(FFont, GetFont, GetFontDirect)
{
	FFont* font = GetFontDirect(param[0].i);
	return NativeReturnPointer(ret, returnCount, font);
}

VELMOR_NATIVE_DIRECT(FFont, FindFont, FindFontDirect)
{
	FFont* font = FindFontDirect(param[0].i);
	return NativeReturnPointer(ret, returnCount, font);
}

VELMOR_NATIVE_DIRECT(FFont, GetCharWidth, GetCharWidthDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, self->GetCharWidth(param[1].i));
}

VELMOR_NATIVE_DIRECT(FFont, GetHeight, GetHeightDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, self->GetHeight());
}

VELMOR_NATIVE_DIRECT(FFont, GetDisplacement, GetDisplacementDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, self->GetDisplacement());
}

VELMOR_NATIVE_DIRECT(FFont, GetBottomAlignOffset, GetBottomAlignOffsetDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnFloat(ret, returnCount, GetBottomAlignOffset(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FFont, StringWidth, StringWidthDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, StringWidthDirect(self, NativeStringParam(param, 1), param[2].i));
}

VELMOR_NATIVE_DIRECT(FFont, GetMaxAscender, GetMaxAscenderDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, GetMaxAscenderDirect(self, NativeStringParam(param, 1), param[2].i));
}

VELMOR_NATIVE_DIRECT(FFont, CanPrint, CanPrintDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, CanPrintDirect(self, NativeStringParam(param, 1), param[2].i));
}

VELMOR_NATIVE_DIRECT(FFont, FindFontColor, FindFontColorDirect)
{
	return NativeReturnInt(ret, returnCount, FindFontColorDirect(param[0].i));
}

VELMOR_NATIVE_DIRECT(FFont, GetCursor, GetCursorDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	const FString cursor = GetCursorDirect(self);
	return NativeReturnString(ret, returnCount, cursor);
}

VELMOR_NATIVE_DIRECT(FFont, GetGlyphHeight, GetGlyphHeightDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, GetGlyphHeightDirect(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FFont, GetDefaultKerning, GetDefaultKerningDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnInt(ret, returnCount, self->GetDefaultKerning());
}

VELMOR_NATIVE_DIRECT(FFont, GetDisplayTopOffset, GetDisplayTopOffsetDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	return NativeReturnFloat(ret, returnCount, GetDisplayTopOffsetDirect(self, param[1].i));
}

VELMOR_NATIVE_DIRECT(FFont, GetChar, GetCharDirect)
{
	VELMOR_NATIVE_SELF(FFont);
	int width = 0;
	const int texture = GetCharDirect(self, param[1].i, &width);
	const int results[2] = {texture, width};
	const int written = std::clamp(returnCount, 0, 2);
	for (int i = 0; i < written; i++)
	{
		ret[i].SetInt(results[i]);
	}
	return written;
}

// The engine's standard fonts as script globals; null until the fonts are
// set up, and a game without one of them leaves it null.
VELMOR_NATIVE_GLOBAL(SmallFont, SmallFont)
VELMOR_NATIVE_GLOBAL(SmallFont2, SmallFont2)
VELMOR_NATIVE_GLOBAL(BigFont, BigFont)
VELMOR_NATIVE_GLOBAL(ConFont, ConFont)
VELMOR_NATIVE_GLOBAL(NewConsoleFont, NewConsoleFont)
VELMOR_NATIVE_GLOBAL(NewSmallFont, NewSmallFont)
VELMOR_NATIVE_GLOBAL(AlternativeSmallFont, AlternativeSmallFont)
VELMOR_NATIVE_GLOBAL(AlternativeBigFont, AlternativeBigFont)
VELMOR_NATIVE_GLOBAL(OriginalSmallFont, OriginalSmallFont)
VELMOR_NATIVE_GLOBAL(OriginalBigFont, OriginalBigFont)
VELMOR_NATIVE_GLOBAL(IntermissionFont, IntermissionFont)
