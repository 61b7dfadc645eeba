#pragma once
// A garbage-collected map from strings to strings that scripts can keep and
// save with the game; it is saved as the text of one JSON object.

#include "dobject.h"
#include "fstring.h"
#include "tarray.h"

class Dictionary : public DObject
{
	DECLARE_CLASS(Dictionary, DObject)
public:
	void Serialize(FSerializer& arc) override;

	TMap<FString, FString> Map;
};
