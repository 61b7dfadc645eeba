#include "widgets/tty_startup_screen.h"

#include <cstdio>
#include <sys/select.h>
#include <unistd.h>

#include "console/terminal.h"
#include "platform/app_bridge.h"

// The start-up screen of this platform is the terminal's.
FStartupScreen* FStartupScreen::CreateInstance(int maxProgress)
{
	return new FTTYStartupScreen(maxProgress);
}

FTTYStartupScreen::FTTYStartupScreen(int maxProgress) : FStartupScreen(maxProgress)
{
	StartScreenShowsProgress = true;
}

FTTYStartupScreen::~FTTYStartupScreen()
{
	EndWait();
	StartScreenShowsProgress = false;
}

void FTTYStartupScreen::EndWait()
{
	CleanProgressBar();
	if (TerminalChanged)
	{
		tcsetattr(STDIN_FILENO, TCSANOW, &OldTermIOS);
		TerminalChanged = false;
		if (ShowsOnTerminal)
			fputc('\n', stderr);
	}
	DidNetInit = false;
	IOS_DismissSystemModal();
	IOS_StopBonjourService();
}

void FTTYStartupScreen::Progress()
{
	if (CurPos < MaxPos)
		CurPos++;
	RedrawProgressBar(CurPos, MaxPos);
}

void FTTYStartupScreen::NetInit(const char* message, int numplayers)
{
	if (!DidNetInit)
	{
		// On a terminal the wait's line is rewritten in place; a log, which
		// would keep every version of it on one line, gets whole lines.
		ShowsOnTerminal = isatty(STDERR_FILENO) != 0;
		// Console output must not draw the bar back under the wait's line.
		StartScreenShowsProgress = false;
		CleanProgressBar();
		fputs(ShowsOnTerminal ? "Press 'Q' to abort network game synchronization."
							  : "Press 'Q' to abort network game synchronization.\n",
			stderr);
		// Single key presses without echo, so 'Q' works without Return.
		termios rawMode;
		if (tcgetattr(STDIN_FILENO, &OldTermIOS) == 0)
		{
			rawMode = OldTermIOS;
			rawMode.c_lflag &= ~(ICANON | ECHO);
			TerminalChanged = tcsetattr(STDIN_FILENO, TCSANOW, &rawMode) == 0;
		}
		DidNetInit = true;
	}
	if (numplayers == 1)
		fprintf(stderr, ShowsOnTerminal ? "\n%s." : "%s.\n", message);
	else if (ShowsOnTerminal)
		fprintf(stderr, "\n%s: ", message);
	fflush(stderr);
	TheNetMessage = message;
	NetMaxPos = numplayers;
	NetCurPos = 0;
	LoggedNetLine = "";
	NetProgress(1);
}

void FTTYStartupScreen::NetProgress(int count)
{
	if (count == 0)
		NetCurPos++;
	else if (count > 0)
		NetCurPos = count;
	// The application's message, the line standard error shows, and what
	// a log keeps of that line: it changes with the count, not with the
	// spinner, which it shows at its first turn.
	FString modal;
	FString line;
	FString logged;
	const char* title;
	if (NetMaxPos == 0)
	{
		static const char spinner[4] = {'|', '/', '-', '\\'};
		line.Format("%s: %c", TheNetMessage.GetChars(), spinner[NetCurPos & 3]);
		logged.Format("%s: %c", TheNetMessage.GetChars(), spinner[1]);
		modal = line;
		title = "Joining Game";
	}
	else if (NetMaxPos > 1)
	{
		// More arrivals than expected must not make the padding negative.
		const int padding = NetMaxPos + 1 - NetCurPos > 1 ? NetMaxPos + 1 - NetCurPos : 1;
		FString dots;
		for (int i = 0; i < NetCurPos; i++)
			dots += '.';
		modal.Format("%s: %*c[%2d/%2d]", TheNetMessage.GetChars(), padding, ' ', NetCurPos, NetMaxPos);
		line.Format("%s: %s%*c[%2d/%2d]", TheNetMessage.GetChars(), dots.GetChars(), padding, ' ', NetCurPos, NetMaxPos);
		logged = line;
		title = "Multiplayer Setup";
	}
	else
	{
		return;
	}
	if (ShowsOnTerminal)
	{
		fprintf(stderr, "\r%s", line.GetChars());
		fflush(stderr);
	}
	else if (logged.Compare(LoggedNetLine) != 0)
	{
		// A line when the news changes, not the same line again at every
		// poll of the wait.
		fprintf(stderr, "%s\n", logged.GetChars());
		fflush(stderr);
		LoggedNetLine = logged;
	}
	IOS_ShowSystemModal(title, modal.GetChars());
	IOS_SpinRunLoop();
}

void FTTYStartupScreen::NetDone()
{
	EndWait();
}

void FTTYStartupScreen::NetClose()
{
}

bool FTTYStartupScreen::NetLoop(bool (*timer_callback)(void*), void* userdata)
{
	bool readKeys = true;
	for (;;)
	{
		bool keyArrived = false;
		char key = 0;
		if (readKeys)
		{
			fd_set readable;
			FD_ZERO(&readable);
			FD_SET(STDIN_FILENO, &readable);
			timeval wait = {0, 500000};
			if (select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &wait) > 0)
			{
				const ssize_t got = read(STDIN_FILENO, &key, 1);
				if (got == 1)
					keyArrived = true;
				else
					readKeys = false;
			}
		}
		else
		{
			usleep(500000);
		}
		IOS_SpinRunLoop();
		if (IOS_DidCancelSystemModal())
			return false;
		if (keyArrived)
		{
			if (key == 'Q' || key == 'q')
			{
				fputs(ShowsOnTerminal ? "\nNetwork game synchronization aborted."
									  : "Network game synchronization aborted.\n",
					stderr);
				return false;
			}
			continue;
		}
		if (timer_callback(userdata))
		{
			if (ShowsOnTerminal)
				fputc('\n', stderr);
			return true;
		}
	}
}
