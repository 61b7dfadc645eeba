#include "textures/switch_definitions.h"

namespace
{

TDeletingArray<FSwitchDef*> SwitchDefs;

}

FSwitchDef* FindSwitch(FTextureID id)
{
	if (!id.isValid()) return nullptr;
	for (FSwitchDef* definition : SwitchDefs)
	{
		if (definition->PreTexture == id) return definition;
	}
	return nullptr;
}

void AddSwitchDef(FSwitchDef* definition)
{
	SwitchDefs.Push(definition);
}

void ClearSwitchDefs()
{
	SwitchDefs.DeleteAndClear();
}
