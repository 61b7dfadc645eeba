#include "console/events.h"

#include "utility/utf8.h"

namespace
{

FString LowByteString(int16_t code)
{
	const char text[2] = { char(uint8_t(code)), 0 };
	return text;
}

}

FInputEvent::FInputEvent(const event_t* event)
	: Type(event->type)
{
	if (event->type == EV_KeyDown || event->type == EV_KeyUp)
	{
		KeyScan = event->data1;
		KeyChar = event->data2;
		KeyString = LowByteString(event->data1);
	}
	else if (event->type == EV_Mouse)
	{
		MouseX = int(event->x);
		MouseY = int(event->y);
	}
}

FUiEvent::FUiEvent(const event_t* event)
	: Type(event->subtype)
{
	switch (event->subtype)
	{
	case EV_GUI_None:
		return;
	case EV_GUI_Char:
		// The character field holds a code point of the basic plane in 16
		// bits; read signed, everything from U+8000 on would turn negative.
		KeyChar = uint16_t(event->data1);
		KeyString = MakeUTF8(KeyChar);
		IsAlt = event->data2 != 0;
		return;
	case EV_GUI_KeyDown:
	case EV_GUI_KeyRepeat:
	case EV_GUI_KeyUp:
		KeyChar = event->data1;
		KeyString = LowByteString(event->data1);
		break;
	default:
		MouseX = event->data1;
		MouseY = event->data2;
		break;
	}
	IsShift = (event->data3 & GKM_SHIFT) != 0;
	IsCtrl = (event->data3 & GKM_CTRL) != 0;
	IsAlt = (event->data3 & GKM_ALT) != 0;
}
