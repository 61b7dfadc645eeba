#include "common/audio/sound/sound_serializer.h"

#include "common/audio/sound/sound_engine.h"
#include "objects/serializer_internal.h"

using namespace SerializerDetail;

FSerializer& Serialize(FSerializer& arc, const char* key, FSoundID& value, FSoundID* defaultValue)
{
	if (!arc.soundNamesAreUnique)
	{
		// The numeric form is always written: ids are only meaningful with
		// the table they came from, so there is no default to leave out.
		int id = value.index();
		if (arc.isWriting())
		{
			WriteInteger(arc, key, id);
		}
		else if (arc.isReading())
		{
			Serialize(arc, key, id, nullptr);
			value = FSoundID(id);
		}
		return arc;
	}
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		WriteText(arc, key, value.isvalid() ? GlobalSoundEngine->GetSoundName(value).GetChars() : "");
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsString())
		{
			value = GlobalSoundEngine->FindSound(UnicodeToString(found->GetString()));
		}
		else
		{
			if (!found->IsNull())
				arc.Warn("string type expected for '%s'\n", KeyText(key));
			value = FSoundID();
		}
	}
	return arc;
}
