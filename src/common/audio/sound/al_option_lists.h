#pragma once
// The OpenAL devices and resamplers as choices of the sound options' menu.

#include "common/audio/sound/sound_renderer.h"

// A menu's option-value list becomes "Default" and then the names, each name
// both the value and the text. Templates, because the lists belong to the
// menus, which sit above the sound code.
template <class OptionValues>
void FillALNameList(OptionValues* list, const TArray<FString>& names)
{
	list->mValues.Clear();
	auto add = [list](const FString& name) {
		auto& pair = list->mValues[list->mValues.Reserve(1)];
		pair.Value = OptionValues::StringValue;
		pair.TextValue = name;
		pair.Text = name;
	};
	add("Default");
	for (const FString& name : names) add(name);
}

template <class OptionValues>
void I_BuildALDeviceList(OptionValues* list)
{
	FillALNameList(list, I_ListALDevices());
}

template <class OptionValues>
void I_BuildALResamplersList(OptionValues* list)
{
	FillALNameList(list, I_ListALResamplers());
}
