#pragma once
// Messages shown over the view for a while, attached to the status bar under
// an identifier and a layer.

#include <cstdint>
#include <memory>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FFont;

// Shows for the hold time, then fades out over the fade time (seconds).
// Positions and the HUD size follow the script messages' rules.
class DHUDMessageFadeOut
{
public:
	DHUDMessageFadeOut(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight, int textColor,
		float holdTime, float fadeOutTime)
		: Font(font), Text(text), X(x), Y(y), HUDWidth(hudWidth), HUDHeight(hudHeight), TextColor(textColor),
		  HoldTime(holdTime), FadeOutTime(fadeOutTime)
	{
	}

	FFont* Font;
	FString Text;
	float X, Y;
	int HUDWidth, HUDHeight;
	// A colour range number.
	int TextColor;
	float HoldTime, FadeOutTime;
};

struct FAttachedHUDMessage
{
	std::unique_ptr<DHUDMessageFadeOut> Message;
	uint32_t Id;
	int Layer;
};

// Four characters packed into a message identifier, the first in the low
// byte.
constexpr uint32_t MakeHUDMessageId(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Attaches the message; one with the same non-zero identifier is replaced.
void AttachMessage(std::unique_ptr<DHUDMessageFadeOut> message, uint32_t id, int layer);
// The messages attached now, oldest first.
const TArray<FAttachedHUDMessage*>& AttachedHUDMessages();
void DetachAllMessages();

class FSerializer;
// The attached messages in a level document ("hudmessages"): reading
// replaces the attached ones with the stored ones. A font that no longer
// exists falls back to the default (null).
void SerializeMessages(FSerializer& arc);
