#pragma once
// Calling the natives of map records (sectors, lines, sides, the level)
// through their VM entries on LevelBuilder levels, as compiled scripts
// call them: arguments as VM values, results through typed slots, aborts
// caught with their message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/movement/movement_actors.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace mapnatives
{

using testsupport::LevelBuilder;

// One result slot of any type the natives return.
struct Result
{
	int i = 0x7EEEEEEE;
	double f = -1e300;
	void* a = reinterpret_cast<void*>(uintptr_t(0xDEAD));
	FString s = "(not written)";
	double v[3] = { -1e300, -1e300, -1e300 };
};

class MapNativeTest : public movementtest::MovementTest
{
protected:
	// By the script's name of the class: the registry's one-letter prefix
	// differs between registrations ("FLevelLocals", "_LevelLocals").
	static const NativeFunctionRecord* Record(const char* cls, const char* name)
	{
		const NativeFunctionRecord* found = nullptr;
		AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
			if (strcmp(record->ClassName + 1, cls + 1) == 0 && strcmp(record->FunctionName, name) == 0)
			{
				found = record;
			}
		});
		EXPECT_NE(found, nullptr) << cls << "." << name;
		return found;
	}

	// Runs the native; kinds gives the type of each result wanted: 'i' int,
	// 'f' double, 'a' pointer, 's' string, '2'/'3' vectors. Returns the count
	// the native reported.
	static int Run(const char* cls, const char* name, std::vector<VMValue> args, std::vector<Result>& out,
		const char* kinds = "")
	{
		const NativeFunctionRecord* record = Record(cls, name);
		if (record == nullptr) return -1;
		out.resize(strlen(kinds));
		std::vector<VMReturn> slots;
		for (size_t k = 0; k < out.size(); k++)
		{
			switch (kinds[k])
			{
			case 'i': slots.emplace_back(&out[k].i); break;
			case 'f': slots.emplace_back(&out[k].f); break;
			case 'a': slots.emplace_back(&out[k].a); break;
			case 's': slots.emplace_back(&out[k].s); break;
			default: slots.emplace_back(out[k].v); break;
			}
		}
		return record->Entry(args.data(), int(args.size()), slots.empty() ? nullptr : slots.data(), int(slots.size()));
	}

	static Result One(const char* cls, const char* name, std::vector<VMValue> args, char kind)
	{
		std::vector<Result> out;
		const char kinds[2] = { kind, 0 };
		Run(cls, name, std::move(args), out, kinds);
		return out.empty() ? Result() : out[0];
	}

	static int Int(const char* cls, const char* name, std::vector<VMValue> args) { return One(cls, name, std::move(args), 'i').i; }
	static double Float(const char* cls, const char* name, std::vector<VMValue> args) { return One(cls, name, std::move(args), 'f').f; }
	static void* Pointer(const char* cls, const char* name, std::vector<VMValue> args) { return One(cls, name, std::move(args), 'a').a; }
	static std::string String(const char* cls, const char* name, std::vector<VMValue> args)
	{
		return One(cls, name, std::move(args), 's').s.GetChars();
	}
	static void Do(const char* cls, const char* name, std::vector<VMValue> args)
	{
		std::vector<Result> out;
		Run(cls, name, std::move(args), out);
	}

	// The abort's whole message, or "" when the native returned normally.
	static std::string AbortOf(const char* cls, const char* name, std::vector<VMValue> args, const char* kinds = "")
	{
		PrintCapture silence;
		std::vector<Result> out;
		try
		{
			Run(cls, name, std::move(args), out, kinds);
		}
		catch (CVMAbortException& error)
		{
			return error.GetMessage();
		}
		return "";
	}

	// The error text of a recoverable engine error, or "" for none.
	static std::string ErrorOf(const char* cls, const char* name, std::vector<VMValue> args, const char* kinds = "i")
	{
		PrintCapture silence;
		std::vector<Result> out;
		try
		{
			Run(cls, name, std::move(args), out, kinds);
		}
		catch (CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}
};

inline VMValue P(const void* pointer) { return VMValue(const_cast<void*>(pointer)); }

// Two sectors: a 512 x 512 box (sector 0) split at x = 256 by a two-sided
// line (index 4) with sector 1 in front and sector 0 behind; every line
// has its sides, as the loader gives them, and the level is the current one.
class TwoSectorTest : public MapNativeTest
{
protected:
	void SetUp() override
	{
		MapNativeTest::SetUp();
		map.AddSector(0, 128);
		map.AddSector(16, 112);
		map.Box(0, 0, 512, 512, 0);
		map.AddLine(256, 0, 256, 512, 1, 0);
		map.SplitAtX(256, 0, 1);
		map.Finish();
		Level = &map.level;
		unsigned count = 0;
		for (line_t& line : map.level.lines) count += line.backsector != nullptr ? 2 : 1;
		map.level.sides.Resize(count);
		unsigned next = 0;
		for (line_t& line : map.level.lines)
		{
			for (int s = 0; s < (line.backsector != nullptr ? 2 : 1); s++)
			{
				side_t& side = map.level.sides[next];
				side.sidenum = int(next++);
				side.linedef = &line;
				side.sector = s == 0 ? line.frontsector : line.backsector;
				line.sidedef[s] = &side;
			}
		}
	}

	void TearDown() override
	{
		Level = nullptr;
		MapNativeTest::TearDown();
	}

	sector_t* Sector(int i) { return &map.level.sectors[unsigned(i)]; }
	line_t* Line(int i) { return &map.level.lines[unsigned(i)]; }

	LevelBuilder map;
};

}
