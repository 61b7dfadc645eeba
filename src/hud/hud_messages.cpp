#include "hud/hud_messages.h"

#include "draw2d/font.h"
#include "objects/serializer.h"

namespace
{
TArray<FAttachedHUDMessage*> Attached;
}

void AttachMessage(std::unique_ptr<DHUDMessageFadeOut> message, uint32_t id, int layer)
{
	if (message == nullptr)
	{
		return;
	}
	if (id != 0)
	{
		for (unsigned i = 0; i < Attached.Size(); i++)
		{
			if (Attached[i]->Id == id)
			{
				delete Attached[i];
				Attached.Delete(i);
				break;
			}
		}
	}
	Attached.Push(new FAttachedHUDMessage { std::move(message), id, layer });
}

const TArray<FAttachedHUDMessage*>& AttachedHUDMessages()
{
	return Attached;
}

void DetachAllMessages()
{
	for (FAttachedHUDMessage* message : Attached)
	{
		delete message;
	}
	Attached.Clear();
}

namespace
{
void SerializeMessageFields(FSerializer& arc, DHUDMessageFadeOut& message, uint32_t& id, int& layer)
{
	FString fontName = message.Font != nullptr ? message.Font->GetName() : FString();
	Serialize(arc, "font", fontName, (FString*)nullptr);
	if (arc.isReading())
		message.Font = fontName.IsNotEmpty() ? V_GetFont(fontName.GetChars()) : nullptr;
	Serialize(arc, "text", message.Text, (FString*)nullptr);
	Serialize(arc, "x", message.X, (float*)nullptr);
	Serialize(arc, "y", message.Y, (float*)nullptr);
	Serialize(arc, "hudwidth", message.HUDWidth, (int*)nullptr);
	Serialize(arc, "hudheight", message.HUDHeight, (int*)nullptr);
	Serialize(arc, "textcolor", message.TextColor, (int*)nullptr);
	Serialize(arc, "holdtime", message.HoldTime, (float*)nullptr);
	Serialize(arc, "fadeouttime", message.FadeOutTime, (float*)nullptr);
	Serialize(arc, "id", id, (uint32_t*)nullptr);
	Serialize(arc, "layer", layer, (int*)nullptr);
}
}

void SerializeMessages(FSerializer& arc)
{
	if (arc.isWriting())
	{
		if (Attached.Size() == 0 || !arc.BeginArray("hudmessages"))
			return;
		for (FAttachedHUDMessage* attached : Attached)
		{
			arc.BeginObject(nullptr);
			SerializeMessageFields(arc, *attached->Message, attached->Id, attached->Layer);
			arc.EndObject();
		}
		arc.EndArray();
		return;
	}
	DetachAllMessages();
	if (!arc.BeginArray("hudmessages"))
		return;
	const unsigned count = arc.ArraySize();
	for (unsigned i = 0; i < count; i++)
	{
		if (!arc.BeginObject(nullptr))
			continue;
		auto message = std::make_unique<DHUDMessageFadeOut>(nullptr, "", 0.f, 0.f, 0, 0, 0, 0.f, 0.f);
		uint32_t id = 0;
		int layer = 0;
		SerializeMessageFields(arc, *message, id, layer);
		arc.EndObject();
		AttachMessage(std::move(message), id, layer);
	}
	arc.EndArray();
}
