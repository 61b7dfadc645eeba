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
		// Console output must not draw the bar back under the wait's line.
		StartScreenShowsProgress = false;
		CleanProgressBar();
		fputs("Press 'Q' to abort network game synchronization.", stderr);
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
		fprintf(stderr, "\n%s.", message);
	else
		fprintf(stderr, "\n%s: ", message);
	fflush(stderr);
	TheNetMessage = message;
	NetMaxPos = numplayers;
	NetCurPos = 0;
	NetProgress(1);
}

void FTTYStartupScreen::NetProgress(int count)
{
	if (count == 0)
		NetCurPos++;
	else if (count > 0)
		NetCurPos = count;
	if (NetMaxPos == 0)
	{
		static const char spinner[4] = {'|', '/', '-', '\\'};
		FString text;
		text.Format("%s: %c", TheNetMessage.GetChars(), spinner[NetCurPos & 3]);
		fprintf(stderr, "\r%s", text.GetChars());
		fflush(stderr);
		IOS_ShowSystemModal("Joining Game", text.GetChars());
		IOS_SpinRunLoop();
	}
	else if (NetMaxPos > 1)
	{
		fprintf(stderr, "\r%s: ", TheNetMessage.GetChars());
		for (int i = 0; i < NetCurPos; i++)
			fputc('.', stderr);
		// More arrivals than expected must not make the padding negative.
		const int padding = NetMaxPos + 1 - NetCurPos > 1 ? NetMaxPos + 1 - NetCurPos : 1;
		fprintf(stderr, "%*c[%2d/%2d]", padding, ' ', NetCurPos, NetMaxPos);
		fflush(stderr);
		FString text;
		text.Format("%s: %*c[%2d/%2d]", TheNetMessage.GetChars(), padding, ' ', NetCurPos, NetMaxPos);
		IOS_ShowSystemModal("Multiplayer Setup", text.GetChars());
		IOS_SpinRunLoop();
	}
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
				fputs("\nNetwork game synchronization aborted.", stderr);
				return false;
			}
			continue;
		}
		if (timer_callback(userdata))
		{
			fputc('\n', stderr);
			return true;
		}
	}
}
