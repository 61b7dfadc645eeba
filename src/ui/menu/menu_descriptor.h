#pragma once
// Menu descriptors: what MENUDEF says of each menu (its class, layout and
// items), the named lists of option choices, and the tables that hold both.

#include <cstdint>

#include "objects/object.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "ui/option_values.h"

class FFont;
class PClass;
class DMenuItemBase;

class DMenuDescriptor : public DObject
{
	DECLARE_CLASS(DMenuDescriptor, DObject)
public:
	size_t PropagateMark() override;

	FName mMenuName = NAME_None;
	FString mNetgameMessage;
	PClass* mClass = nullptr;
	bool mIsProtected = false;
	TArray<DMenuItemBase*> mItems;
};

class DListMenuDescriptor : public DMenuDescriptor
{
	DECLARE_CLASS(DListMenuDescriptor, DMenuDescriptor)
public:
	void Reset();

	int32_t mSelectedItem = -1;
	double mSelectOfsX = 0;
	double mSelectOfsY = 0;
	FTextureID mSelector;
	int32_t mDisplayTop = 0;
	double mXpos = 0;
	double mYpos = 0;
	int32_t mWLeft = 0;
	int32_t mWRight = 0;
	int32_t mLinespacing = 0;
	int32_t mAutoselect = -1;
	FFont* mFont = nullptr;
	int32_t mFontColor = 11;
	int32_t mFontColor2 = 11;
	bool mCenter = false;
	bool mCenterText = false;
	bool mFromEngineArchive = false;
	bool mAnimated = false;
	bool mAnimatedTransition = false;
	bool mDontDim = false;
	bool mDontBlur = false;
	int32_t mVirtWidth = -1;
	int32_t mVirtHeight = -1;
	bool mSizeGiven = false;
	bool mForceListLayout = false;
};

class DOptionMenuDescriptor : public DMenuDescriptor
{
	DECLARE_CLASS(DOptionMenuDescriptor, DMenuDescriptor)
public:
	void Reset();
	// The first item whose action is the name.
	DMenuItemBase* GetItem(FName name);

	FString mTitle;
	int32_t mSelectedItem = -1;
	int32_t mDrawTop = 0;
	int32_t mScrollTop = 0;
	int32_t mScrollPos = 0;
	int32_t mIndent = 0;
	int32_t mPosition = 0;
	bool mDontDim = false;
	bool mDontBlur = false;
	bool mAnimatedTransition = false;
	bool mAnimated = false;
	FFont* mFont = nullptr;
};

class DImageScrollerDescriptor : public DMenuDescriptor
{
	DECLARE_CLASS(DImageScrollerDescriptor, DMenuDescriptor)
public:
	FTextureID textBackground;
	uint32_t textBackgroundBrightness = 0xFFFFFFFF;
	FFont* textFont = nullptr;
	double textScale = 1.0;
	bool mAnimatedTransition = false;
	bool mAnimated = false;
	bool mDontDim = false;
	bool mDontBlur = false;
	int32_t virtWidth = 320;
	int32_t virtHeight = 200;
};

struct FOptionMenuSettings
{
	int32_t mTitleColor = 0;
	int32_t mFontColor = 0;
	int32_t mFontColorValue = 0;
	int32_t mFontColorMore = 0;
	int32_t mFontColorHeader = 0;
	int32_t mFontColorHighlight = 0;
	int32_t mFontColorSelection = 0;
	int32_t mLinespacing = 0;
};
extern FOptionMenuSettings OptionSettings;

// The descriptors by menu name; the option lists by name are OptionValues
// (ui/option_values.h).
extern TMap<FName, DMenuDescriptor*> MenuDescriptors;
// The classes the default settings named, used for menus without a class.
extern PClass* DefaultListMenuClass;
extern PClass* DefaultOptionMenuClass;
// Whether a missing menu picture is reported; MENUDEF lumps before the base
// game's own name pictures other games may lack.
extern bool PrintMissingMenuTextures;

DMenuDescriptor* GetMenuDescriptor(FName name);
// The list of that name, made empty when it did not exist and create is set.
FOptionValues* GetOptionValues(FName name, bool create = false);
// A menu picture by name; a missing one may be reported (see M_ParseMenuDefs).
FTextureID GetMenuTexture(const char* name);

void M_ParseMenuDefs();
// Marks the default settings while MENUDEF is read (for M_MarkMenus).
void MarkMenuDefDefaults();
// Fills the menus that only the running system knows (sound fonts, banks,
// devices).
void M_CreateMenus();
// Empties both tables and frees the option lists.
void ClearMenuTables();
