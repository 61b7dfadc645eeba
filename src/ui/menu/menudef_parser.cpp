// MENUDEF: the text lumps that describe every menu. Each item line names a
// script item class and the arguments of its Init, which are read by the
// types the class declares.

#include <cerrno>
#include <strings.h>
#include <cstdlib>
#include <deque>
#include <memory>

#include "console/colors.h"
#include "console/cvars.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/call.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "textures/textures.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "utility/system_hooks.h"

namespace
{
DListMenuDescriptor* defaultListSettings = nullptr;
// The lump being read belongs to the engine's own archive.
bool parsingEngineArchive = false;
DOptionMenuDescriptor* defaultOptionSettings = nullptr;

enum class BodyKind
{
	List,
	Option,
	ImageScroller,
};

struct BodyTraits
{
	const char* itemPrefix;
	const char* descriptorClass;
	const char* paramTypeWord;
};

const BodyTraits& TraitsOf(BodyKind kind)
{
	static const BodyTraits list{"ListMenuItem", "ListMenuDescriptor", "menu item"};
	static const BodyTraits option{"OptionMenuItem", "OptionMenuDescriptor", "menu item"};
	static const BodyTraits scroller{"ImageScrollerPage", "ImageScrollerDescriptor", "image page"};
	switch (kind)
	{
	case BodyKind::List:
		return list;
	case BodyKind::Option:
		return option;
	default:
		return scroller;
	}
}

bool OptionHolds(const char* word)
{
	if (CheckSkipGameOptionBlock(word))
	{
		return true;
	}
	// This port is built for one desktop family only; "Mac" stands for the
	// device the option menus were written for, where the same choices apply.
	if (!strcasecmp(word, "Mac") || !strcasecmp(word, "OpenAL") || !strcasecmp(word, "SWRender"))
	{
		return true;
	}
	return false;
}

// The parenthesised list of a condition; true when it holds.
bool ReadCondition(FScanner& sc, bool gameCondition, bool negate)
{
	sc.MustGetStringName("(");
	bool any = false;
	do
	{
		sc.MustGetString();
		if (gameCondition)
		{
			if (SystemHooks.StrTable_ValidFilter != nullptr && SystemHooks.StrTable_ValidFilter(sc.TokenText))
			{
				any = true;
			}
		}
		else if (OptionHolds(sc.TokenText))
		{
			any = true;
		}
	} while (sc.CheckString(","));
	sc.MustGetStringName(")");
	return negate ? !any : any;
}

// Handles a condition keyword, an "else" after a parsed block included:
// parse is called on the block to parse. True when the word was one.
template<class ParseBlock>
bool HandleCondition(FScanner& sc, bool settingsBody, ParseBlock parse)
{
	bool holds;
	if (sc.Compare("ifgame"))
	{
		holds = ReadCondition(sc, true, false);
	}
	else if (sc.Compare("ifnotgame"))
	{
		holds = ReadCondition(sc, true, true);
	}
	else if (!settingsBody && sc.Compare("ifoption"))
	{
		holds = ReadCondition(sc, false, false);
	}
	else if (sc.Compare("else"))
	{
		// An "else" met on its own follows a block that was parsed.
		sc.MustGetStringName("{");
		sc.SkipToEndOfBlock();
		return true;
	}
	else
	{
		return false;
	}
	sc.MustGetStringName("{");
	if (holds)
	{
		parse();
	}
	else
	{
		sc.SkipToEndOfBlock();
	}
	if (sc.CheckString("else"))
	{
		sc.MustGetStringName("{");
		if (holds)
		{
			sc.SkipToEndOfBlock();
		}
		else
		{
			parse();
		}
	}
	return true;
}

// A number with an optional sign, which the scanner hands over as a token
// of its own.
FString ReadSignedWord(FScanner& sc)
{
	sc.MustGetString();
	FString word = sc.TokenText;
	if (word.Compare("-") == 0 || word.Compare("+") == 0)
	{
		sc.MustGetString();
		word += sc.TokenText;
	}
	return word;
}

bool ParseWholeInt(const char* text, int& value)
{
	errno = 0;
	char* end = nullptr;
	const long long number = strtoll(text, &end, 0);
	if (end == text || *end != '\0' || errno != 0)
	{
		return false;
	}
	value = int(number);
	return true;
}

bool IsFontPointer(PType* type)
{
	if (!type->isPointer() || type->isObjectPointer())
	{
		return false;
	}
	auto* pointee = static_cast<PPointer*>(type)->PointeeType;
	auto* container = dynamic_cast<PContainerType*>(pointee);
	return container != nullptr && container->ContainerName == FName("Font");
}

bool IsCVarPointer(PType* type)
{
	if (!type->isPointer() || type->isObjectPointer())
	{
		return false;
	}
	auto* container = dynamic_cast<PContainerType*>(static_cast<PPointer*>(type)->PointeeType);
	return container != nullptr && container->ContainerName == FName("CVar");
}

struct ItemArguments
{
	TArray<VMValue> values;
	// Strings stay where they are while the call runs.
	std::deque<FString> strings;
};

// Reads the arguments of the class's Init by its argument types, makes the
// item and calls Init. Null when the word names no item class.
DMenuItemBase* ParseItem(FScanner& sc, BodyKind kind, DMenuDescriptor* descriptor, const FString& word)
{
	const BodyTraits& traits = TraitsOf(kind);
	FString className = traits.itemPrefix;
	className += word;
	PClass* cls = PClass::FindClass(className.GetChars());
	if (cls == nullptr || !cls->IsDescendantOf(FName(traits.itemPrefix)))
	{
		return nullptr;
	}
	auto* init = dynamic_cast<PFunction*>(cls->FindSymbol(FName("Init"), true));
	if (init == nullptr || init->Variants.Size() == 0 ||
		(init->Variants[0].Flags & (VARF_Protected | VARF_Private)) != 0)
	{
		return nullptr;
	}
	const PFunction::Variant& variant = init->Variants[0];
	const TArray<PType*>& types = variant.Prototype->ArgTypes;
	ItemArguments args;
	args.values.Push(VMValue(static_cast<DObject*>(nullptr)));
	unsigned start = 1;
	if (types.Size() >= 2 && types[1]->isObjectPointer())
	{
		PClass* pointed = static_cast<PObjectPointer*>(types[1])->PointedClass();
		if (pointed != nullptr && pointed->TypeName() != nullptr &&
			FName(pointed->TypeName()) == FName(traits.descriptorClass))
		{
			args.values.Push(VMValue(static_cast<DObject*>(descriptor)));
			start = 2;
		}
	}
	auto optional = [&](unsigned index) {
		return index < variant.ArgumentFlags.Size() && (variant.ArgumentFlags[index] & VARF_Optional) != 0;
	};
	if (start < types.Size())
	{
		for (unsigned i = start; i < types.Size(); i++)
		{
			PType* type = types[i];
			if (type == BuiltinString)
			{
				sc.MustGetString();
				args.strings.emplace_back(sc.TokenText);
				args.values.Push(VMValue(&args.strings.back()));
			}
			else if (type == BuiltinName)
			{
				sc.MustGetString();
				args.values.Push(VMValue(int(FName(sc.TokenText).GetIndex())));
			}
			else if (type == BuiltinColor)
			{
				sc.MustGetString();
				FScriptPosition position(sc);
				args.values.Push(VMValue(V_GetColor(sc.TokenText, &position)));
			}
			else if (IsFontPointer(type))
			{
				sc.MustGetString();
				FFont* font = V_GetFont(sc.TokenText);
				if (font == nullptr)
				{
					sc.ScriptError("Unknown font %s", sc.TokenText);
				}
				args.values.Push(VMValue(static_cast<void*>(font)));
			}
			else if (type == BuiltinTextureID)
			{
				sc.MustGetString();
				FTextureID texture = TexMan.CheckForTexture(sc.TokenText, TexUse_Graphic, TEXMAN_TryAny);
				if (!texture.Exists())
				{
					sc.ScriptMessage("Unknown texture %s", sc.TokenText);
				}
				args.values.Push(VMValue(texture.GetIndex()));
			}
			else if (IsCVarPointer(type))
			{
				sc.MustGetString();
				FBaseCVar* variable = FindCVar(sc.TokenText, nullptr);
				if (variable == nullptr && sc.TokenText[0] != '\0')
				{
					if (kind != BodyKind::List && optional(i))
					{
						sc.ScriptMessage("Unknown CVar %s", sc.TokenText);
					}
					else
					{
						sc.ScriptError("Unknown CVar %s", sc.TokenText);
					}
				}
				args.values.Push(VMValue(static_cast<void*>(variable)));
			}
			else if (type->isIntCompatible())
			{
				const FString text = ReadSignedWord(sc);
				int value = 0;
				if (!ParseWholeInt(text.GetChars(), value))
				{
					const int color = V_FindFontColor(text.GetChars());
					if (color == CR_UNTRANSLATED && text.CompareNoCase("untranslated") != 0)
					{
						sc.ScriptError("Integer expected, got %s", text.GetChars());
					}
					// Option items tell a colour by name from a number by the
					// mark in the high bits.
					value = kind == BodyKind::Option ? (color | 0x12340000) : color;
				}
				if (type == BuiltinBool)
				{
					value = value != 0;
				}
				args.values.Push(VMValue(value));
			}
			else if (type->isFloat())
			{
				const FString text = ReadSignedWord(sc);
				char* end = nullptr;
				const double value = strtod(text.GetChars(), &end);
				if (end == text.GetChars() || *end != '\0')
				{
					sc.ScriptError("Float expected, got %s", text.GetChars());
				}
				args.values.Push(VMValue(value));
			}
			else
			{
				sc.ScriptError("Invalid parameter type %s for %s", type->DescriptiveName(), traits.paramTypeWord);
			}
			const bool comma = sc.CheckString(",");
			if (comma && i == types.Size() - 1)
			{
				sc.ScriptError("Too many parameters for %s", cls->TypeName());
			}
			if (!comma)
			{
				if (i + 1 < types.Size() && !optional(i + 1))
				{
					sc.ScriptError("Insufficient parameters for %s", cls->TypeName());
				}
				break;
			}
		}
	}
	auto* item = static_cast<DMenuItemBase*>(cls->CreateNew());
	args.values[0] = VMValue(static_cast<DObject*>(item));
	VMCallWithDefaults(init->Variants[0].Implementation, args.values, nullptr, 0);
	// Command items start untrusted; only the engine's own menus may run
	// theirs in the trusted context.
	if (parsingEngineArchive)
	{
		MarkCommandItemSafe(item);
	}
	return item;
}

// The class after a body's "Class": one of the base menu class's
// descendants, anything else a script error.
PClass* ReadMenuClass(FScanner& sc, const char* baseClass)
{
	sc.MustGetString();
	PClass* cls = PClass::FindClass(sc.TokenText);
	if (cls == nullptr || !cls->IsDescendantOf(FName(baseClass)))
	{
		sc.ScriptError("Unknown menu class '%s'", sc.TokenText);
	}
	return cls;
}

// Puts the item at the insertion index (advancing it) or at the end.
void InsertItem(DMenuDescriptor* descriptor, DMenuItemBase* item, int& insertIndex)
{
	if (insertIndex >= 0 && insertIndex < int(descriptor->mItems.Size()))
	{
		descriptor->mItems.Insert(unsigned(insertIndex), item);
		insertIndex++;
	}
	else
	{
		descriptor->mItems.Push(item);
	}
	GC::WriteBarrier(descriptor, item);
}

bool IsSizeCompatibleItem(const FString& word)
{
	static const char* const compatible[] = {"StaticPatch", "StaticText", "StaticTextCentered", "TextItem", "PatchItem",
		"PlayerDisplay"};
	for (const char* name : compatible)
	{
		if (word.CompareNoCase(name) == 0)
		{
			return true;
		}
	}
	return false;
}

void ParseListMenuBody(FScanner& sc, DListMenuDescriptor* desc, int& insertIndex, bool& sizeCompatible)
{
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}"))
		{
			return;
		}
		if (HandleCondition(sc, false, [&] { ParseListMenuBody(sc, desc, insertIndex, sizeCompatible); }))
		{
			continue;
		}
		if (sc.Compare("Class"))
		{
			desc->mClass = ReadMenuClass(sc, "ListMenu");
			sizeCompatible = false;
		}
		else if (sc.Compare("Selector"))
		{
			sc.MustGetString();
			desc->mSelector = GetMenuTexture(sc.TokenText);
			sc.MustGetStringName(",");
			sc.MustGetFloat();
			desc->mSelectOfsX = sc.Float;
			sc.MustGetStringName(",");
			sc.MustGetFloat();
			desc->mSelectOfsY = sc.Float;
		}
		else if (sc.Compare("Linespacing"))
		{
			sc.MustGetNumber();
			desc->mLinespacing = sc.Number;
		}
		else if (sc.Compare("Position"))
		{
			sc.MustGetFloat();
			desc->mXpos = sc.Float;
			sc.MustGetStringName(",");
			sc.MustGetFloat();
			desc->mYpos = sc.Float;
		}
		else if (sc.Compare("Centermenu"))
		{
			desc->mCenter = true;
		}
		else if (sc.Compare("Selecteditem"))
		{
			desc->mSelectedItem = int(desc->mItems.Size()) - 1;
		}
		else if (sc.Compare("animatedtransition"))
		{
			desc->mAnimatedTransition = true;
		}
		else if (sc.Compare("animated"))
		{
			desc->mAnimated = true;
		}
		else if (sc.Compare("DontDim"))
		{
			desc->mDontDim = true;
		}
		else if (sc.Compare("DontBlur"))
		{
			desc->mDontBlur = true;
		}
		else if (sc.Compare("MouseWindow"))
		{
			sc.MustGetNumber();
			desc->mWLeft = sc.Number;
			sc.MustGetStringName(",");
			sc.MustGetNumber();
			desc->mWRight = sc.Number;
		}
		else if (sc.Compare("Font"))
		{
			sc.MustGetString();
			if (FFont* font = V_GetFont(sc.TokenText))
			{
				desc->mFont = font;
			}
			if (sc.CheckString(","))
			{
				sc.MustGetString();
				desc->mFontColor = desc->mFontColor2 = V_FindFontColor(sc.TokenText);
				if (sc.CheckString(","))
				{
					sc.MustGetString();
					desc->mFontColor2 = V_FindFontColor(sc.TokenText);
				}
			}
			else
			{
				desc->mFontColor = OptionSettings.mFontColor;
				desc->mFontColor2 = OptionSettings.mFontColorValue;
			}
		}
		else if (sc.Compare("NetgameMessage"))
		{
			sc.MustGetString();
			desc->mNetgameMessage = sc.TokenText;
		}
		else if (sc.Compare("size"))
		{
			desc->mSizeGiven = true;
			if (sc.CheckNumber())
			{
				desc->mVirtWidth = sc.Number;
				sc.MustGetStringName(",");
				sc.MustGetNumber();
				desc->mVirtHeight = sc.Number;
			}
			else
			{
				sc.MustGetString();
				if (sc.Compare("clean"))
				{
					desc->mVirtWidth = -1;
				}
				else if (sc.Compare("optclean"))
				{
					desc->mVirtWidth = -2;
				}
				else
				{
					sc.ScriptError("Invalid value '%s' for 'size'", sc.TokenText);
				}
			}
		}
		else if (sc.Compare("ForceList"))
		{
			desc->mForceListLayout = true;
		}
		else if (sc.Compare("CenterText"))
		{
			desc->mCenterText = true;
		}
		else
		{
			const FString word = sc.TokenText;
			if (!IsSizeCompatibleItem(word))
			{
				sizeCompatible = false;
			}
			FString className = "ListMenuItem";
			className += word;
			PClass* cls = PClass::FindClass(className.GetChars());
			const bool selectable = cls != nullptr && cls->IsDescendantOf(FName("ListMenuItemSelectable"));
			const double savedY = desc->mYpos;
			if (selectable && insertIndex >= 0 && insertIndex < int(desc->mItems.Size()))
			{
				desc->mYpos = desc->mItems[unsigned(insertIndex)]->mYpos;
			}
			const double itemY = desc->mYpos;
			DMenuItemBase* item = ParseItem(sc, BodyKind::List, desc, word);
			if (item == nullptr)
			{
				sc.ScriptError("Unknown keyword '%s'", word.GetChars());
			}
			const int at = insertIndex;
			InsertItem(desc, item, insertIndex);
			if (selectable)
			{
				if (at >= 0 && at < int(desc->mItems.Size()) - 1)
				{
					for (unsigned i = unsigned(at) + 1; i < desc->mItems.Size(); i++)
					{
						DMenuItemBase* later = desc->mItems[i];
						if (later->IsKindOf(PClass::FindClass("ListMenuItemSelectable")))
						{
							later->mYpos += desc->mLinespacing;
						}
					}
					desc->mYpos = savedY + desc->mLinespacing;
				}
				else
				{
					desc->mYpos = itemY + desc->mLinespacing;
				}
				if (desc->mSelectedItem == -1)
				{
					desc->mSelectedItem = int(desc->mItems.Size()) - 1;
				}
			}
		}
	}
}

void ParseOptionMenuBody(FScanner& sc, DOptionMenuDescriptor* desc, int& insertIndex)
{
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}"))
		{
			return;
		}
		if (HandleCondition(sc, false, [&] { ParseOptionMenuBody(sc, desc, insertIndex); }))
		{
			continue;
		}
		if (sc.Compare("Class"))
		{
			desc->mClass = ReadMenuClass(sc, "OptionMenu");
		}
		else if (sc.Compare("Title") || sc.Compare("Caption"))
		{
			sc.MustGetString();
			desc->mTitle = sc.TokenText;
		}
		else if (sc.Compare("Position"))
		{
			sc.MustGetNumber();
			desc->mPosition = sc.Number;
		}
		else if (sc.Compare("DefaultSelection"))
		{
			sc.MustGetNumber();
			desc->mSelectedItem = sc.Number;
		}
		else if (sc.Compare("ScrollTop"))
		{
			sc.MustGetNumber();
			desc->mScrollTop = sc.Number;
		}
		else if (sc.Compare("Indent"))
		{
			sc.MustGetNumber();
			desc->mIndent = sc.Number;
		}
		else if (sc.Compare("AnimatedTransition"))
		{
			desc->mAnimatedTransition = true;
		}
		else if (sc.Compare("Animated"))
		{
			desc->mAnimated = true;
		}
		else if (sc.Compare("DontDim"))
		{
			desc->mDontDim = true;
		}
		else if (sc.Compare("DontBlur"))
		{
			desc->mDontBlur = true;
		}
		else
		{
			const FString word = sc.TokenText;
			DMenuItemBase* item = ParseItem(sc, BodyKind::Option, desc, word);
			if (item == nullptr)
			{
				sc.ScriptError("Unknown keyword '%s'", word.GetChars());
			}
			InsertItem(desc, item, insertIndex);
		}
	}
}

void ParseImageScrollerBody(FScanner& sc, DImageScrollerDescriptor* desc, int& insertIndex)
{
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}"))
		{
			return;
		}
		if (HandleCondition(sc, false, [&] { ParseImageScrollerBody(sc, desc, insertIndex); }))
		{
			continue;
		}
		if (sc.Compare("Class"))
		{
			desc->mClass = ReadMenuClass(sc, "ImageScrollerMenu");
		}
		else if (sc.Compare("animatedtransition"))
		{
			desc->mAnimatedTransition = true;
		}
		else if (sc.Compare("animated"))
		{
			desc->mAnimated = true;
		}
		else if (sc.Compare("DontDim"))
		{
			desc->mDontDim = true;
		}
		else if (sc.Compare("DontBlur"))
		{
			desc->mDontBlur = true;
		}
		else if (sc.Compare("textBackground"))
		{
			sc.MustGetString();
			desc->textBackground = GetMenuTexture(sc.TokenText);
		}
		else if (sc.Compare("textBackgroundBrightness"))
		{
			sc.MustGetFloat();
			const int grey = ScaledWithin(sc.Float, 255, 0, 255);
			desc->textBackgroundBrightness = 0xFF000000u | uint32_t(grey * 0x10101);
		}
		else if (sc.Compare("textScale"))
		{
			sc.MustGetFloat();
			desc->textScale = sc.Float;
		}
		else if (sc.Compare("textFont"))
		{
			sc.MustGetString();
			if (FFont* font = V_GetFont(sc.TokenText))
			{
				desc->textFont = font;
			}
		}
		else
		{
			const FString word = sc.TokenText;
			DMenuItemBase* item = ParseItem(sc, BodyKind::ImageScroller, desc, word);
			if (item == nullptr)
			{
				sc.ScriptError("Unknown keyword '%s'", word.GetChars());
			}
			InsertItem(desc, item, insertIndex);
		}
	}
}

void ParseSettingsBody(FScanner& sc)
{
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}"))
		{
			return;
		}
		if (HandleCondition(sc, true, [&] { ParseSettingsBody(sc); }))
		{
			continue;
		}
		if (sc.Compare("Linespacing") || sc.Compare("LabelOffset"))
		{
			// Kept for old definitions: the option menus lay themselves out.
			sc.MustGetNumber();
		}
		else
		{
			sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
		}
	}
}

void ParseOptionValues(FScanner& sc, bool strings)
{
	sc.MustGetString();
	const FName name = sc.TokenText;
	// Owned here until the block is read whole: an error in it leaves the
	// table as it was.
	auto values = std::make_unique<FOptionValues>();
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		FOptionValues::Pair pair;
		if (strings)
		{
			sc.MustGetString();
			pair.Value = FOptionValues::StringValue;
			pair.TextValue = sc.TokenText;
		}
		else
		{
			pair.Value = ReadSignedWord(sc).ToDouble();
		}
		sc.MustGetStringName(",");
		sc.MustGetString();
		pair.Text = strbin1(sc.TokenText);
		values->mValues.Push(pair);
	}
	if (FOptionValues** old = OptionValues.CheckKey(name))
	{
		delete *old;
	}
	OptionValues[name] = values.release();
}

// What kind an item of a protected menu is, for telling duplicates apart.
int ProtectedItemKind(DMenuItemBase* item)
{
	auto is = [item](const char* name) {
		PClass* cls = PClass::FindClass(name);
		return cls != nullptr && item->IsKindOf(cls);
	};
	if (is("OptionMenuItemCommand"))
		return 2;
	if (is("OptionMenuItemSubmenu"))
		return 1;
	if (is("OptionMenuItemControlBase"))
		return 3;
	if (is("OptionMenuItemOptionBase") || is("OptionMenuSliderBase") || is("OptionMenuFieldBase") ||
		is("OptionMenuItemColorPicker"))
		return 4;
	if (is("OptionMenuItemStaticText") || is("OptionMenuItemStaticTextSwitchable"))
		return 5;
	return 0;
}

bool AnyMenuHasItem(FName action, int kind)
{
		for (auto& pair : MenuDescriptors)
	{
		for (DMenuItemBase* item : pair.Value->mItems)
		{
			if (item->mAction == action && ProtectedItemKind(item) == kind)
			{
				return true;
			}
		}
	}
	return false;
}

bool KeepProtectedItem(DMenuItemBase* item)
{
	const int kind = ProtectedItemKind(item);
	if (kind == 0)
		return true;
	if (kind == 5)
		return false;
	if (kind == 4)
	{
		static const char* const locked[] = {"snd_waterlp", "snd_output", "snd_output_format", "snd_speakermode",
			"snd_resampler", "AlwaysRun"};
		if (FindCVar(item->mAction.GetChars(), nullptr) == nullptr)
			return false;
		for (const char* name : locked)
		{
			if (item->mAction == FName(name))
				return false;
		}
	}
	if (kind == 1 && GetMenuDescriptor(item->mAction) == nullptr)
		return true;
	return !AnyMenuHasItem(item->mAction, kind);
}

// Registers the descriptor unless an earlier one of that name refuses it;
// false when it was not registered.
bool ReplaceMenu(FScanner& sc, DMenuDescriptor* desc)
{
	DMenuDescriptor* old = GetMenuDescriptor(desc->mMenuName);
	if (old != nullptr && old->mIsProtected)
	{
		if (old->IsKindOf(RUNTIME_CLASS(DOptionMenuDescriptor)) &&
			desc->IsKindOf(RUNTIME_CLASS(DOptionMenuDescriptor)))
		{
			for (int i = int(desc->mItems.Size()) - 1; i >= 0; i--)
			{
				if (!KeepProtectedItem(desc->mItems[unsigned(i)]))
				{
					desc->mItems.Delete(unsigned(i));
				}
			}
			if (desc->mItems.Size() > 0)
			{
				old->mItems.Push(CreateOptionMenuItemStaticText(" ", -1));
				old->mItems.Push(CreateOptionMenuItemStaticText("---------------", 1));
				for (DMenuItemBase* item : desc->mItems)
				{
					old->mItems.Push(item);
				}
				for (DMenuItemBase* item : old->mItems)
				{
					GC::WriteBarrier(old, item);
				}
				desc->mItems.Clear();
			}
			return false;
		}
		sc.ScriptMessage("Cannot replace protected menu %s.", desc->mMenuName.GetChars());
		return false;
	}
	if (old != nullptr && old->mClass != nullptr)
	{
		if (desc->mClass == nullptr || !desc->mClass->IsDescendantOf(old->mClass))
		{
			sc.ScriptMessage("Tried to replace menu '%s' with a menu of different type", desc->mMenuName.GetChars());
			return false;
		}
	}
	MenuDescriptors[desc->mMenuName] = desc;
	GC::WriteBarrier(desc);
	return true;
}

bool FromEngineArchive(int lump)
{
	return fileSystem.IsEngineArchive(fileSystem.GetFileContainer(lump));
}

// BEFORE or AFTER an item action; -1 appends.
int ReadInsertionIndex(FScanner& sc, DMenuDescriptor* desc)
{
	const bool before = sc.CheckString("BEFORE");
	const bool after = !before && sc.CheckString("AFTER");
	if (!before && !after)
	{
		return -1;
	}
	sc.MustGetString();
	const FName action = sc.TokenText;
	for (unsigned i = 0; i < desc->mItems.Size(); i++)
	{
		if (desc->mItems[i]->mAction == action)
		{
			const int index = before ? int(i) : int(i) + 1;
			return index < int(desc->mItems.Size()) ? index : -1;
		}
	}
	return -1;
}

void ParseListMenu(FScanner& sc, int lump)
{
	sc.MustGetString();
	auto* desc = static_cast<DListMenuDescriptor*>(RUNTIME_CLASS(DListMenuDescriptor)->CreateNew());
	desc->Reset();
	desc->mMenuName = sc.TokenText;
	desc->mSelectedItem = -1;
	desc->mAutoselect = -1;
	desc->mSelectOfsX = defaultListSettings->mSelectOfsX;
	desc->mSelectOfsY = defaultListSettings->mSelectOfsY;
	desc->mSelector = defaultListSettings->mSelector;
	desc->mDisplayTop = defaultListSettings->mDisplayTop;
	desc->mXpos = defaultListSettings->mXpos;
	desc->mYpos = defaultListSettings->mYpos;
	desc->mLinespacing = defaultListSettings->mLinespacing;
	desc->mNetgameMessage = defaultListSettings->mNetgameMessage;
	desc->mFont = defaultListSettings->mFont;
	desc->mFontColor = defaultListSettings->mFontColor;
	desc->mFontColor2 = defaultListSettings->mFontColor2;
	desc->mClass = nullptr;
	desc->mFromEngineArchive = FromEngineArchive(lump);
	desc->mVirtWidth = -2;
	if (defaultListSettings->mSizeGiven)
	{
		desc->mVirtWidth = defaultListSettings->mVirtWidth;
		desc->mVirtHeight = defaultListSettings->mVirtHeight;
		desc->mSizeGiven = true;
	}
	bool sizeCompatible = true;
	int insertIndex = -1;
	sc.MustGetStringName("{");
	ParseListMenuBody(sc, desc, insertIndex, sizeCompatible);
	if (!desc->mSizeGiven && !sizeCompatible)
	{
		desc->mVirtWidth = -1;
	}
	ReplaceMenu(sc, desc);
}

void ParseOptionMenu(FScanner& sc)
{
	sc.MustGetString();
	auto* desc = static_cast<DOptionMenuDescriptor*>(RUNTIME_CLASS(DOptionMenuDescriptor)->CreateNew());
	desc->mMenuName = sc.TokenText;
	desc->mFont = BigUpper;
	desc->mSelectedItem = -1;
	desc->mScrollPos = 0;
	desc->mPosition = defaultOptionSettings->mPosition;
	desc->mScrollTop = defaultOptionSettings->mScrollTop;
	desc->mIndent = defaultOptionSettings->mIndent;
	desc->mIsProtected = sc.CheckString("protected");
	int insertIndex = -1;
	sc.MustGetStringName("{");
	ParseOptionMenuBody(sc, desc, insertIndex);
	ReplaceMenu(sc, desc);
}

void ParseImageScroller(FScanner& sc)
{
	sc.MustGetString();
	auto* desc = static_cast<DImageScrollerDescriptor*>(RUNTIME_CLASS(DImageScrollerDescriptor)->CreateNew());
	desc->mMenuName = sc.TokenText;
	desc->textFont = SmallFont;
	int insertIndex = -1;
	sc.MustGetStringName("{");
	ParseImageScrollerBody(sc, desc, insertIndex);
	if (!ReplaceMenu(sc, desc))
	{
		desc->Destroy();
	}
}

void ParseMenuDefLump(FScanner& sc, int lump)
{
	while (sc.GetString())
	{
		if (sc.Compare("LISTMENU"))
		{
			ParseListMenu(sc, lump);
		}
		else if (sc.Compare("DEFAULTLISTMENU"))
		{
			bool sizeCompatible = true;
			int insertIndex = -1;
			sc.MustGetStringName("{");
			ParseListMenuBody(sc, defaultListSettings, insertIndex, sizeCompatible);
			if (defaultListSettings->mItems.Size() > 0)
			{
				I_FatalError("You cannot add menu items to the menu default settings.");
			}
		}
		else if (sc.Compare("ADDLISTMENU"))
		{
			sc.MustGetString();
			auto* desc = dynamic_cast<DListMenuDescriptor*>(GetMenuDescriptor(sc.TokenText));
			if (desc == nullptr)
			{
				sc.ScriptError("%s is not a list menu that can be extended", sc.TokenText);
			}
			int insertIndex = ReadInsertionIndex(sc, desc);
			bool sizeCompatible = true;
			sc.MustGetStringName("{");
			ParseListMenuBody(sc, desc, insertIndex, sizeCompatible);
			if (!desc->mSizeGiven && !sizeCompatible)
			{
				desc->mVirtWidth = -1;
			}
		}
		else if (sc.Compare("OPTIONVALUE"))
		{
			ParseOptionValues(sc, false);
		}
		else if (sc.Compare("OPTIONSTRING"))
		{
			ParseOptionValues(sc, true);
		}
		else if (sc.Compare("OPTIONMENUSETTINGS"))
		{
			sc.MustGetStringName("{");
			ParseSettingsBody(sc);
		}
		else if (sc.Compare("OPTIONMENU"))
		{
			ParseOptionMenu(sc);
		}
		else if (sc.Compare("ADDOPTIONMENU"))
		{
			sc.MustGetString();
			auto* desc = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(sc.TokenText));
			if (desc == nullptr)
			{
				sc.ScriptError("%s is not an option menu that can be extended", sc.TokenText);
			}
			int insertIndex = ReadInsertionIndex(sc, desc);
			sc.MustGetStringName("{");
			ParseOptionMenuBody(sc, desc, insertIndex);
		}
		else if (sc.Compare("DEFAULTOPTIONMENU"))
		{
			int insertIndex = -1;
			sc.MustGetStringName("{");
			ParseOptionMenuBody(sc, defaultOptionSettings, insertIndex);
			if (defaultOptionSettings->mItems.Size() > 0)
			{
				I_FatalError("You cannot add menu items to the menu default settings.");
			}
		}
		else if (sc.Compare("IMAGESCROLLER"))
		{
			ParseImageScroller(sc);
		}
		else
		{
			sc.ScriptError("Unknown keyword '%s'", sc.TokenText);
		}
	}
}
} // namespace

void MarkMenuDefDefaults()
{
	GC::Mark(defaultListSettings);
	GC::Mark(defaultOptionSettings);
}

void M_ParseMenuDefs()
{
	defaultListSettings = static_cast<DListMenuDescriptor*>(RUNTIME_CLASS(DListMenuDescriptor)->CreateNew());
	defaultOptionSettings = static_cast<DOptionMenuDescriptor*>(RUNTIME_CLASS(DOptionMenuDescriptor)->CreateNew());
	// Both live only while the lumps are read; the menus' root marker keeps
	// them meanwhile.
	GC::AddMarkerFunc(&M_MarkMenus);
	defaultListSettings->Reset();
	defaultOptionSettings->Reset();
	defaultOptionSettings->mTitle = "";
	OptionSettings.mLinespacing = 17;

	struct DefaultsRelease
	{
		~DefaultsRelease()
		{
			defaultListSettings->Destroy();
			defaultOptionSettings->Destroy();
			defaultListSettings = nullptr;
			defaultOptionSettings = nullptr;
		}
	} release;

	const int baseGameMenu = fileSystem.iwadFile >= 0 ? fileSystem.CheckNumForName("MENUDEF", FileSys::ns_global, fileSystem.iwadFile) : -1;
	const bool onlyFirst = Args != nullptr && Args->CheckParm("-nocustommenu") > 0;
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("MENUDEF", &lastLump)) != -1)
	{
		PrintMissingMenuTextures = lump >= baseGameMenu;
		parsingEngineArchive = FromEngineArchive(lump);
		FScanner sc(lump);
		sc.SetCMode(true);
		ParseMenuDefLump(sc, lump);
		if (onlyFirst)
		{
			break;
		}
	}
	DefaultListMenuClass = defaultListSettings->mClass;
	DefaultOptionMenuClass = defaultOptionSettings->mClass;
}
