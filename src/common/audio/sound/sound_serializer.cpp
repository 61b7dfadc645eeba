#include "common/audio/sound/sound_serializer.h"

#include <algorithm>

#include "common/audio/sound/sound_engine.h"
#include "objects/serializer_internal.h"
#include "session/session_state.h"
#include "utility/engine_errors.h"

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

namespace
{

// One channel's keys; false when a read channel names sounds outside the
// table (a savegame of other sound definitions), which is then dropped.
bool SerializeChannel(FSerializer& arc, FSoundChan& chan)
{
	uint8_t sourceType = chan.SourceType;
	::Serialize(arc, "sourcetype", sourceType, nullptr);
	if (arc.isReading() && sourceType > SourcePolyobj) I_Error("Unknown sound source type %d\n", sourceType);
	chan.SourceType = sourceType;
	::Serialize(arc, "soundid", chan.SoundID, nullptr);
	::Serialize(arc, "orgid", chan.OrgID, nullptr);
	::Serialize(arc, "volume", chan.Volume, nullptr);
	::Serialize(arc, "distancescale", chan.DistanceScale, nullptr);
	::Serialize(arc, "pitch", chan.Pitch, nullptr);
	int32_t flags = int32_t(chan.ChanFlags);
	::Serialize(arc, "chanflags", flags, nullptr);
	chan.ChanFlags = EChanFlags(flags);
	::Serialize(arc, "entchannel", chan.EntChannel, nullptr);
	::Serialize(arc, "priority", chan.Priority, nullptr);
	::Serialize(arc, "nearlimit", chan.NearLimit, nullptr);
	::Serialize(arc, "starttime", chan.StartTime, nullptr);
	::Serialize(arc, "rolloftype", chan.Rolloff.RolloffType, nullptr);
	::Serialize(arc, "rolloffmin", chan.Rolloff.RolloffMin, nullptr);
	::Serialize(arc, "rolloffmax", chan.Rolloff.RolloffMax, nullptr);
	::Serialize(arc, "limitrange", chan.LimitRange, nullptr);
	switch (chan.SourceType)
	{
	case SourceUnattached:
		if (arc.isWriting())
		{
			arc.BeginArray("point");
			for (float& value : chan.Point) ::Serialize(arc, nullptr, value, nullptr);
			arc.EndArray();
		}
		else if (arc.BeginArray("point"))
		{
			const unsigned count = std::min(arc.ArraySize(), 3u);
			for (unsigned i = 0; i < count; i++) ::Serialize(arc, nullptr, chan.Point[i], nullptr);
			arc.EndArray();
		}
		break;
	case SourceNone:
		break;
	default:
		GlobalSoundEngine->SerializeSource(arc, chan.SourceType, chan.Source);
		break;
	}
	if (!arc.isReading()) return true;
	// Savegames before version 4560 kept the pitch in 1/128 steps.
	if (SaveVersion <= 4559) chan.Pitch *= 1.f / 128.f;
	const int count = GlobalSoundEngine->NumSounds();
	auto inTable = [count](FSoundID id) { return id.index() > 0 && id.index() < count; };
	return inTable(chan.SoundID) && inTable(chan.OrgID);
}

}

void S_SerializeSounds(FSerializer& arc, int levelTime)
{
	SoundEngine* engine = GlobalSoundEngine;
	if (soundRenderer != nullptr) soundRenderer->Sync(true);
	if (arc.isWriting())
	{
		TArray<FSoundChan*> channels = engine->AllActiveChannels();
		if (channels.Size() > 0 && arc.BeginArray("sounds"))
		{
			// Oldest first, each at the place its voice has reached.
			for (unsigned i = channels.Size(); i-- > 0;)
			{
				FSoundChan* chan = channels[i];
				const int64_t startTime = chan->StartTime;
				if (soundRenderer != nullptr) chan->StartTime = soundRenderer->GetPosition(chan);
				arc.BeginObject(nullptr);
				SerializeChannel(arc, *chan);
				arc.EndObject();
				chan->StartTime = startTime;
			}
			arc.EndArray();
		}
	}
	else
	{
		engine->StopAllChannels();
		if (arc.BeginArray("sounds"))
		{
			const unsigned count = arc.ArraySize();
			for (unsigned i = 0; i < count; i++)
			{
				FSoundChan* chan = engine->GetChannel(nullptr);
				bool keep = false;
				if (arc.BeginObject(nullptr))
				{
					try
					{
						keep = SerializeChannel(arc, *chan);
					}
					catch (...)
					{
						arc.EndObject();
						engine->StopChannel(chan);
						arc.EndArray();
						if (soundRenderer != nullptr) soundRenderer->Sync(false);
						throw;
					}
					arc.EndObject();
				}
				if (keep)
					chan->ChanFlags |= ChanEvicted | ChanAbsTime;
				else
					engine->StopChannel(chan);
			}
			arc.EndArray();
		}
		// The loaded channels start again two tics after the load.
		engine->SetRestoreTime(levelTime + 2);
	}
	if (soundRenderer != nullptr) soundRenderer->Sync(false);
	engine->UpdateSounds(levelTime);
}
