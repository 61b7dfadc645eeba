#pragma once
// The terminal start-up screen: progress on the terminal's last line, and a
// network wait shown both on standard error (a line rewritten in place on a
// terminal, a line per change in a log) and as the application's modal
// message. 'Q' on the terminal, or cancelling the message, gives the wait up.

#include <termios.h>

#include "platform/startup_screen.h"
#include "utility/fstring.h"

class FTTYStartupScreen : public FStartupScreen
{
public:
	explicit FTTYStartupScreen(int maxProgress);
	~FTTYStartupScreen() override;

	void Progress() override;
	void NetInit(const char* message, int numplayers) override;
	void NetProgress(int count) override;
	void NetDone() override;
	void NetClose() override;
	bool NetLoop(bool (*timer_callback)(void*), void* userdata) override;

private:
	void EndWait();

	bool DidNetInit = false;
	FString TheNetMessage;
	int NetMaxPos = 0;
	int NetCurPos = 0;
	// Whether standard error is a terminal, where the wait's line is
	// rewritten in place; a log gets a line for each change instead.
	bool ShowsOnTerminal = true;
	// The last line a log got, which it is not given again.
	FString LoggedNetLine;
	bool TerminalChanged = false;
	termios OldTermIOS{};
};
