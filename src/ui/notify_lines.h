#pragma once
// The game's notify lines: which messages qualify, the status bar's takeover,
// font and scale, drawing.

#include <cstdint>

#include "console/cvars.h"
#include "console/notify.h"

class PClass;
class VMFunction;
struct VMValue;
struct VMReturn;

class FNotifyBuffer : public FNotifyBufferBase
{
public:
	using FNotifyBufferBase::AddString;
	void AddString(int level, FString text) override;
	void Clear() override;
	void Draw() override;
	int ShownBottom() const override;
};

extern FNotifyBuffer NotifyLines;

// How the notify lines reach the status bar's script virtuals
// ("ProcessNotify", "FlushNotify"): the slot lookup and the call. The engine
// uses GetVirtualIndex and VMCall; tests put fakes in their place.
struct FStatusBarScriptCalls
{
	uint32_t (*getVirtualIndex)(PClass* cls, const char* name);
	int (*call)(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount);
};
extern FStatusBarScriptCalls StatusBarScriptCalls;
// Set by scripts; the engine itself does not read it.
extern double NotifyFontScale;

// Installs NotifyLines as the buffer the print sink feeds.
void SetConsoleNotifyBuffer();
void C_SetNotifyFontScale(double scale);

EXTERN_CVAR(Bool, show_messages)
EXTERN_CVAR(Int, con_notifylines)
EXTERN_CVAR(Float, con_notifytime)
EXTERN_CVAR(Bool, con_centernotify)
