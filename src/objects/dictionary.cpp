#include "dictionary.h"

#include "serializer.h"

IMPLEMENT_CLASS(Dictionary, false, false)

void Dictionary::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	if (arc.isWriting())
	{
		Dictionary* self = this;
		::Serialize(arc, "dictionary", self, nullptr);
	}
	else if (arc.isReading())
	{
		Dictionary* loaded = nullptr;
		::Serialize(arc, "dictionary", loaded, nullptr);
		// The text is read into a fresh object; this one takes its entries.
		Map.Clear();
		if (loaded != nullptr)
		{
			Map = loaded->Map;
			loaded->Map.Clear();
			loaded->Destroy();
		}
	}
}
