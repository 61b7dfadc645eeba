#include "hud/hud_messages.h"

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
