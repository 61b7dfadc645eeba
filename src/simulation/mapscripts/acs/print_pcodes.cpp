// The p-codes that build text in the print buffer and show it: centred
// messages, HUD messages, the console log, pool strings; and the string
// p-codes that measure texts and copy them into arrays.

#include <cstdint>
#include <cstring>

#include "console/bindings.h"
#include "draw2d/font.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/skills.h"
#include "hud/hud_messages.h"
#include "simulation/mapscripts/acs/script_hud_message.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// The level flag of Hexen-compatible levels, under which bold prints are
// shown bold.
constexpr uint32_t LevelHexenFormat = 0x800000;
// The text colour that leaves a font's own colours.
constexpr int UntranslatedColor = CR_UNTRANSLATED;

void AppendBinary(FString& out, uint32_t value)
{
	char digits[33];
	int count = 0;
	do
	{
		digits[count++] = char('0' + (value & 1));
		value >>= 1;
	} while (value != 0);
	while (count > 0) out += digits[--count];
}

FString UpperCase(const FString& text)
{
	FString result = text;
	result.ToUpper();
	return result;
}

} // namespace

void FScriptRun::BeginPrint()
{
	if (printBuffer.IsEmpty() && self->PrintBuffers.Size() == 0) return;
	// A nested print keeps the outer one's text for its own end.
	if (self->PrintBuffers.Size() == self->PrintBuffers.Max())
	{
		const unsigned capacity = self->PrintBuffers.Max();
		self->PrintBuffers.Grow(capacity < 16 ? 16 - capacity : capacity / 2);
	}
	self->PrintBuffers.Push(printBuffer);
	printBuffer = "";
}

void FScriptRun::FinishPrint()
{
	if (self->PrintBuffers.Size() > 0)
	{
		self->PrintBuffers.Pop(printBuffer);
	}
	else
	{
		printBuffer = "";
	}
}

AActor* FScriptRun::ScreenActor() const
{
	AActor* who = self->activator.Get();
	if (who != nullptr && who->player == nullptr && (who->flags & MF_MISSILE))
	{
		// A missile's messages are for whoever fired it.
		if (AActor* shooter = who->target.Get()) return shooter;
	}
	return who;
}

void FScriptRun::AppendPlayerName(int32_t selector)
{
	FLevelLocals* level = self->Level;
	if (selector >= 1 && selector <= MAXPLAYERS)
	{
		if (!playeringame[selector - 1]) printBuffer.AppendFormat("Player %d", selector);
		else printBuffer += players[selector - 1].userinfo.GetName();
		return;
	}
	if (selector == 0 || selector > MAXPLAYERS)
	{
		AActor* who = self->activator.Get();
		if (who == nullptr)
		{
			printBuffer += ' ';
		}
		else if (who->player != nullptr)
		{
			printBuffer += who->player->userinfo.GetName();
		}
		else if (const char* tag = who->GetTag(nullptr))
		{
			printBuffer += tag;
		}
		return;
	}
	switch (selector)
	{
	case -1: printBuffer += level->LevelName; break;
	case -2: printBuffer += UpperCase(level->MapName); break;
	case -3: printBuffer += G_SkillName(); break;
	case -4: printBuffer += UpperCase(level->NextMap); break;
	case -5: printBuffer += UpperCase(level->NextSecretMap); break;
	default: printBuffer += ' '; break;
	}
}

void FScriptRun::AppendBinding(int32_t command)
{
	const char* text = String(command);
	if (text == nullptr) return;
	int first = 0, second = 0;
	Bindings.GetKeysForCommand(text, &first, &second);
	if (first != 0 && second != 0)
	{
		printBuffer += KeyName(first);
		printBuffer += " or ";
		printBuffer += KeyName(second);
	}
	else if (first != 0 || second != 0)
	{
		printBuffer += KeyName(first != 0 ? first : second);
	}
	else
	{
		printBuffer.AppendFormat("??? (%s)", text);
	}
}

void FScriptRun::AppendNumber(int pcode, int32_t value)
{
	switch (pcode)
	{
	case PCD_PRINTNUMBER: printBuffer.AppendFormat("%d", value); break;
	case PCD_PRINTCHARACTER: printBuffer += char(value & 255); break;
	case PCD_PRINTFIXED: printBuffer.AppendFormat("%g", double(value) / 65536.0); break;
	case PCD_PRINTBINARY: AppendBinary(printBuffer, uint32_t(value)); break;
	case PCD_PRINTHEX: printBuffer.AppendFormat("%X", uint32_t(value)); break;
	default: break;
	}
}

bool FScriptRun::CopyRange(bool withRange, int32_t& array, int64_t& first, int64_t& limit)
{
	limit = 2147483647;
	first = 0;
	if (withRange)
	{
		limit = Top(1);
		first = Top(2);
		if (limit <= 0 || first < 0)
		{
			Top(4);
			sp -= 4;
			return false;
		}
		sp -= 2;
	}
	array = Top(1);
	first += Top(2);
	sp -= 2;
	return true;
}

void FScriptRun::AppendCharArray(ACSScope scope, bool withRange)
{
	int32_t arraynum = 0;
	int64_t index = 0, limit = 0;
	if (!CopyRange(withRange, arraynum, index, limit)) return;
	const auto append = [&](int32_t element) {
		if (element == 0) return false;
		printBuffer += char(element & 255);
		return true;
	};
	switch (scope)
	{
	case ACSScope::MapArray:
	{
		if (uint32_t(arraynum) >= uint32_t(FBehavior::NUM_MAPVARS)) ACSMemoryFault();
		const uint32_t number = uint32_t(*module->MapVars[arraynum]);
		if (number >= uint32_t(module->GetTotalArrays())) return;
		const ACSArrayRecord* array = module->ArrayStore[number];
		if (array == nullptr) return;
		for (; limit > 0 && index >= 0 && index < int64_t(array->ArraySize); index++, limit--)
		{
			if (!append(array->Elements[uint32_t(index)])) break;
		}
		break;
	}
	case ACSScope::WorldArray:
	case ACSScope::GlobalArray:
	{
		const bool world = scope == ACSScope::WorldArray;
		if (uint32_t(arraynum) >= uint32_t(world ? NUM_WORLDVARS : NUM_GLOBALVARS)) ACSMemoryFault();
		FWorldGlobalArray& array = world ? WorldArrays[arraynum] : GlobalArrays[arraynum];
		// Reading inserts, so the first element never written ends the text.
		for (; limit > 0 && index <= INT32_MAX; index++, limit--)
		{
			if (!append(array[int32_t(index)])) break;
		}
		break;
	}
	case ACSScope::LocalArray:
		for (; limit > 0 && index >= 0 && index <= INT32_MAX; index++, limit--)
		{
			const int32_t slot = localArrays->Slot(uint32_t(arraynum), uint32_t(index));
			if (slot < 0) break;
			if (uint32_t(slot) >= localCount) ACSLocalFault();
			if (!append(locals[slot])) break;
		}
		break;
	default: break;
	}
}

void FScriptRun::CentredPrint(bool bold)
{
	AActor* screen = ScreenActor();
	if (bold || screen == nullptr || screen->CheckLocalView())
	{
		const bool showBold =
			bold && (gameinfo.correctprintbold || (self->Level->flags2 & LevelHexenFormat) != 0);
		C_MidPrint(self->activefont, printBuffer.GetChars(), showBold);
	}
	FinishPrint();
}

void FScriptRun::EndLog()
{
	Printf("%s\n", printBuffer.GetChars());
	FinishPrint();
}

void FScriptRun::HudMessage(bool bold)
{
	if (hudOptionalStart == -1) hudOptionalStart = int32_t(sp);
	const ptrdiff_t start = hudOptionalStart;
	hudOptionalStart = -1;
	// The fixed values lie below the start, the optional ones above it; a
	// start the stack does not hold reads nothing.
	if (start < 6 || start > sp) ACSMemoryFault();
	const int32_t* fixed = &stack.buffer[start - 6];
	const int32_t* optional = &stack.buffer[start];
	const ptrdiff_t optionalCount = sp - start;
	const auto option = [&](int i, float fallback) {
		return i < optionalCount ? float(double(optional[i]) / 65536.0) : fallback;
	};
	const int32_t type = fixed[0];
	const int32_t id = fixed[1];
	const int32_t colorOperand = fixed[2];

	AActor* screen = ScreenActor();
	const bool forConsole = screen == nullptr ||
		(unsigned(consoleplayer) < unsigned(MAXPLAYERS) && screen == players[consoleplayer].mo);
	if (bold || forConsole)
	{
		int color = colorOperand;
		if (type & 0x40000000)
		{
			const char* name = String(colorOperand);
			color = name != nullptr ? V_FindFontColor(name) : UntranslatedColor;
		}
		else if (color < 0 || color > 25)
		{
			color = UntranslatedColor;
		}

		FACSHudMessage message;
		message.font = self->activefont;
		message.text = printBuffer;
		message.x = float(double(fixed[3]) / 65536.0);
		message.y = float(double(fixed[4]) / 65536.0);
		message.holdTime = float(double(fixed[5]) / 65536.0);
		message.hudWidth = self->hudwidth;
		message.hudHeight = self->hudheight;
		message.color = color;
		switch (type & 0xFF)
		{
		case 1:
			message.kind = FACSHudMessage::FadeOut;
			message.fadeOutTime = option(0, 0.5f);
			message.alpha = option(1, 1.f);
			break;
		case 2:
			message.kind = FACSHudMessage::TypeOnFadeOut;
			message.typeOnTime = option(0, 0.05f);
			message.fadeOutTime = option(1, 0.5f);
			message.alpha = option(2, 1.f);
			break;
		case 3:
			message.kind = FACSHudMessage::FadeInOut;
			message.fadeInTime = option(0, 0.5f);
			message.fadeOutTime = option(1, 0.5f);
			message.alpha = option(2, 1.f);
			break;
		default:
			message.kind = FACSHudMessage::Plain;
			message.alpha = option(0, 1.f);
			break;
		}
		message.clipLeft = self->ClipRectLeft;
		message.clipTop = self->ClipRectTop;
		message.clipWidth = self->ClipRectWidth;
		message.clipHeight = self->ClipRectHeight;
		message.clipWrap = self->ClipWrap;
		message.wrapWidth = self->WrapWidth;
		message.visibility = (type >> 16) & 7;
		message.noWrap = (type & 0x08000000) != 0;
		message.setAlpha = (type & 0x10000000) != 0;
		message.additive = (type & 0x20000000) != 0;
		message.id = id != 0 ? uint32_t(id) | 0xFF000000u : 0;
		message.layer = (type >> 12) & 15;
		ShowScriptHudMessage(message);

		if (type & 0x80000000)
		{
			static const char dashes[] = "----------------------------------------";
			const int letter = color >= 0 && color <= 25 && color != UntranslatedColor ? 'A' + color : '-';
			Printf(PRINT_HIGH | PRINT_NONOTIFY, "\n\x1c%c%s\n%s\n%s\n", letter, dashes, printBuffer.GetChars(), dashes);
		}
	}
	FinishPrint();
	sp = start - 6;
}

void FScriptRun::SetHudSize(int32_t width, int32_t height, int32_t statusBar)
{
	// The magnitudes, without the overflow of negating the lowest number.
	const auto magnitude = [](int32_t value) { return value < 0 ? int32_t(0u - uint32_t(value)) : value; };
	self->hudwidth = magnitude(width);
	self->hudheight = magnitude(height);
	if (statusBar != 0) self->hudheight = int32_t(0u - uint32_t(self->hudheight));
}

int32_t FScriptRun::StringLength(int32_t id) const
{
	const char* text = String(id);
	if (text != nullptr) return int32_t(strlen(text));
	static bool warned = false;
	if (!warned)
	{
		warned = true;
		Printf(PRINT_BOLD, "Warning: ACS function strlen called with invalid string argument.\n");
	}
	return 0;
}

int32_t FScriptRun::TagString(int32_t index) const
{
	const char* text = module->LookupString(uint32_t(index));
	return GlobalStringPool.AddString(text != nullptr ? text : "");
}

void FScriptRun::CopyString(ACSScope scope)
{
	const int32_t* args = StackArgs(6);
	const int32_t offset = args[0];
	const int32_t arraynum = args[1];
	const int32_t index = args[2];
	const int32_t capacity = args[3];
	const int32_t stringOffset = args[5];
	int32_t& result = Top(6);
	const auto finish = [&](int32_t value) {
		result = value;
		sp -= 5;
	};

	if (index < 0 || stringOffset < 0) return finish(0);
	const char* text = String(args[4]);
	if (text == nullptr) return finish(1);
	const size_t length = strlen(text);
	if (size_t(stringOffset) > length) return finish(1);
	text += stringOffset;
	const int32_t first = int32_t(uint32_t(index) + uint32_t(offset));

	if (scope == ACSScope::MapArray)
	{
		if (arraynum < 1 || arraynum >= FBehavior::NUM_MAPVARS)
		{
			sp -= 5;
			return;
		}
		return finish(module->CopyStringToArray(*module->MapVars[arraynum], first, capacity, text) ? 1 : 0);
	}

	FWorldGlobalArray* array = nullptr;
	if (scope == ACSScope::WorldArray || scope == ACSScope::GlobalArray)
	{
		const bool world = scope == ACSScope::WorldArray;
		if (uint32_t(arraynum) >= uint32_t(world ? NUM_WORLDVARS : NUM_GLOBALVARS)) ACSMemoryFault();
		array = world ? &WorldArrays[arraynum] : &GlobalArrays[arraynum];
	}
	const auto store = [&](int32_t element, int32_t value) {
		if (array != nullptr)
		{
			(*array)[element] = value;
			return;
		}
		const int32_t slot = element < 0 ? -1 : localArrays->Slot(uint32_t(arraynum), uint32_t(element));
		if (slot < 0) return;
		if (uint32_t(slot) >= localCount) ACSLocalFault();
		locals[slot] = value;
	};
	int32_t element = first;
	for (int32_t left = capacity; left > 0; left--, text++)
	{
		store(element, int32_t(int8_t(*text)));
		element = int32_t(uint32_t(element) + 1);
		if (*text == 0) return finish(1);
	}
	finish(*text == 0 ? 1 : 0);
}
