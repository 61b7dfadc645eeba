// The menu descriptors and option lists, their tables, and what scripts
// may read of them.

#include "ui/menu/menu_descriptor.h"

#include "draw2d/font.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/natives.h"
#include "textures/textures.h"
#include "ui/menu/menu_item.h"
#include "utility/printf.h"

IMPLEMENT_CLASS(DMenuDescriptor, false, false)
IMPLEMENT_CLASS(DListMenuDescriptor, false, false)
IMPLEMENT_CLASS(DOptionMenuDescriptor, false, false)
IMPLEMENT_CLASS(DImageScrollerDescriptor, false, false)

FOptionMenuSettings OptionSettings;
TMap<FName, DMenuDescriptor*> MenuDescriptors;
PClass* DefaultListMenuClass = nullptr;
PClass* DefaultOptionMenuClass = nullptr;
bool PrintMissingMenuTextures = true;

size_t DMenuDescriptor::PropagateMark()
{
	for (DMenuItemBase*& item : mItems)
	{
		GC::Mark(item);
	}
	return Super::PropagateMark();
}

void DListMenuDescriptor::Reset()
{
	mSelectOfsX = 0;
	mSelectOfsY = 0;
	mSelector.SetInvalid();
	mDisplayTop = 0;
	mXpos = 0;
	mYpos = 0;
	mLinespacing = 0;
	mNetgameMessage = "";
	mFont = nullptr;
	mFontColor = CR_UNTRANSLATED;
	mFontColor2 = CR_UNTRANSLATED;
	mFromEngineArchive = false;
	mVirtWidth = -1;
	mVirtHeight = -1;
}

void DOptionMenuDescriptor::Reset()
{
	mScrollTop = 0;
	mIndent = 0;
	mPosition = 0;
	mDontDim = false;
	mFont = BigUpper;
}

DMenuItemBase* DOptionMenuDescriptor::GetItem(FName name)
{
	for (DMenuItemBase* item : mItems)
	{
		if (item != nullptr && item->mAction == name)
		{
			return item;
		}
	}
	return nullptr;
}

DMenuDescriptor* GetMenuDescriptor(FName name)
{
	DMenuDescriptor** found = MenuDescriptors.CheckKey(name);
	return found != nullptr ? *found : nullptr;
}

FOptionValues* GetOptionValues(FName name, bool create)
{
	FOptionValues** found = OptionValues.CheckKey(name);
	if (found != nullptr)
	{
		return *found;
	}
	if (!create)
	{
		return nullptr;
	}
	auto* values = new FOptionValues;
	OptionValues[name] = values;
	return values;
}

FTextureID GetMenuTexture(const char* name)
{
	FTextureID texture = TexMan.CheckForTexture(name, TexUse_Graphic, TEXMAN_TryAny);
	if (!texture.Exists() && PrintMissingMenuTextures)
	{
		Printf("Missing menu texture: \"%s\"\n", name);
	}
	return texture;
}

void ClearMenuTables()
{
		M_ClearOptionValues();
	MenuDescriptors.Clear();
	DefaultListMenuClass = nullptr;
	DefaultOptionMenuClass = nullptr;
}

namespace
{
const FOptionValues::Pair* OptionPair(int nameIndex, int index)
{
	FOptionValues* values = GetOptionValues(NativeName(nameIndex));
	if (values == nullptr || index < 0 || unsigned(index) >= values->mValues.Size())
	{
		return nullptr;
	}
	return &values->mValues[unsigned(index)];
}
} // namespace

VELMOR_NATIVE(FOptionValues, GetCount)
{
	FOptionValues* values = GetOptionValues(NativeName(param[0].i));
	return NativeReturnInt(ret, returnCount, values != nullptr ? int(values->mValues.Size()) : 0);
}

VELMOR_NATIVE(FOptionValues, GetValue)
{
	const FOptionValues::Pair* pair = OptionPair(param[0].i, param[1].i);
	return NativeReturnFloat(ret, returnCount, pair != nullptr ? pair->Value : 0.);
}

VELMOR_NATIVE(FOptionValues, GetTextValue)
{
	const FOptionValues::Pair* pair = OptionPair(param[0].i, param[1].i);
	return NativeReturnString(ret, returnCount, pair != nullptr ? pair->TextValue : FString());
}

VELMOR_NATIVE(FOptionValues, GetText)
{
	const FOptionValues::Pair* pair = OptionPair(param[0].i, param[1].i);
	return NativeReturnString(ret, returnCount, pair != nullptr ? pair->Text : FString());
}

VELMOR_NATIVE(DMenuDescriptor, GetDescriptor)
{
	return NativeReturnPointer(ret, returnCount, GetMenuDescriptor(NativeName(param[0].i)));
}

VELMOR_NATIVE(DListMenuDescriptor, Reset)
{
	VELMOR_NATIVE_SELF(DListMenuDescriptor);
	self->Reset();
	return 0;
}

VELMOR_NATIVE_FIELD(DMenuDescriptor, mMenuName)
VELMOR_NATIVE_FIELD(DMenuDescriptor, mNetgameMessage)
VELMOR_NATIVE_FIELD(DMenuDescriptor, mClass)
VELMOR_NATIVE_ARRAY_AS(DMenuDescriptor, DMenuDescriptor, mItems, mItems)

VELMOR_NATIVE_FIELD(DListMenuDescriptor, mSelectedItem)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mSelectOfsX)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mSelectOfsY)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mSelector)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mDisplayTop)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mXpos)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mYpos)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mWLeft)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mWRight)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mLinespacing)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mAutoselect)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mFont)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mFontColor)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mFontColor2)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mCenter)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mCenterText)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mAnimated)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mAnimatedTransition)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mDontDim)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mDontBlur)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mVirtWidth)
VELMOR_NATIVE_FIELD(DListMenuDescriptor, mVirtHeight)

VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mTitle)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mSelectedItem)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mDrawTop)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mScrollTop)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mScrollPos)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mIndent)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mPosition)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mDontDim)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mDontBlur)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mAnimatedTransition)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mAnimated)
VELMOR_NATIVE_FIELD(DOptionMenuDescriptor, mFont)

VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, textBackground)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, textBackgroundBrightness)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, textFont)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, textScale)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, mAnimatedTransition)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, mAnimated)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, mDontDim)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, mDontBlur)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, virtWidth)
VELMOR_NATIVE_FIELD(DImageScrollerDescriptor, virtHeight)

VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mTitleColor, mTitleColor)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mFontColor, mFontColor)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mFontColorValue, mFontColorValue)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mFontColorMore, mFontColorMore)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mFontColorHeader, mFontColorHeader)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mFontColorHighlight, mFontColorHighlight)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mFontColorSelection, mFontColorSelection)
VELMOR_NATIVE_FIELD_AS(FOptionMenuSettings, FOptionMenuSettingsData, mLinespacing, mLinespacing)
VELMOR_NATIVE_GLOBAL(OptionMenuSettings, OptionSettings)
