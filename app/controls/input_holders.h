#pragma once
// The application's input state that the engine bridge reads each frame: the
// on-screen stick, the aiming deltas of touch drags and of the gyroscope, and
// the modal message shown while a network game gathers its players.

#include <cstdint>
#include <string_view>

#include "platform/input_adapter.h"
#include "utility/fstring.h"

// The on-screen stick, written by the stick view; the bridge keeps the
// direction keys it last posted in buttonState.
struct JoystickInputHolder
{
	float axisX = 0;
	float axisY = 0;
	uint8_t buttonState = 0;

	static JoystickInputHolder& shared();
};

// Aiming deltas of the word size, written by the touch and motion handlers.
// The engine only reads them; clearing them is the writer's business.
struct MouseInputHolder
{
	intptr_t deltaX = 0;
	intptr_t deltaY = 0;
	intptr_t gyroDeltaX = 0;
	intptr_t gyroDeltaY = 0;

	static MouseInputHolder& shared();
};

// The message shown over the game while the engine blocks in a network
// wait. Without a windowing front end the text goes to standard error and
// nobody can cancel it.
class SystemModalManager
{
public:
	void showMessage(const char* title, const char* message);
	void dismiss();
	bool isCancelled() const { return cancelled; }
	bool isShown() const { return shown; }

	static SystemModalManager& shared();

private:
	bool cancelled = false;
	bool shown = false;
	FString lastTitle;
	FString lastMessage;
};

// The name of the notification posted on the default centre after every
// recognised game-controller input, so the on-screen keyboard can hide.
struct VLMNotificationName
{
	static constexpr std::string_view gameControllerDidInput = "gameControllerDidInput";
};
