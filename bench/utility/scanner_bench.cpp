// Tokenising a 10 MB definition-like text with FScanner, once by token reads
// and once by string reads.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "utility/scanner.h"

namespace
{

// Actor-definition-like text: identifiers and keywords, numbers of every
// form, quoted strings, comments and operators, from a fixed generator so
// every run reads the same bytes.
const FString& DefinitionText()
{
	static const FString text = [] {
		const size_t target = 10 * 1024 * 1024;
		std::string out;
		out.reserve(target + 4096);
		uint32_t seed = 12345;
		auto next = [&seed] {
			seed = seed * 1664525u + 1013904223u;
			return seed >> 8;
		};
		static const char* const words[] = {"actor", "Health", "Radius", "Height", "Speed", "Painchance",
			"SeeSound", "States", "Spawn", "A_Look", "A_Chase", "monster", "class", "const", "int", "double",
			"return", "if", "else", "self", "Damage", "Mass", "DropItem", "Obituary", "flags", "NOGRAVITY"};
		static const char* const operators[] = {"=", "+=", "==", "<=", ">>", "&&", "||", "->", "::", "...", "(",
			")", ",", ";", "{", "}", "[", "]", "+", "-", "*", "/"};
		int serial = 0;
		while (out.size() < target)
		{
			out += "// definition ";
			out += std::to_string(serial);
			out += "\nactor Monster";
			out += std::to_string(serial++);
			out += " : Base replaces Old 3004\n{\n";
			for (int line = 0; line < 12; line++)
			{
				out += "\t";
				for (int item = 0; item < 6; item++)
				{
					switch (next() % 8)
					{
					case 0:
					case 1:
					case 2:
						out += words[next() % (sizeof(words) / sizeof(words[0]))];
						break;
					case 3:
						out += std::to_string(next() % 100000);
						break;
					case 4:
						out += std::to_string(next() % 1000);
						out += ".";
						out += std::to_string(next() % 100);
						break;
					case 5:
						out += "\"text ";
						out += std::to_string(next() % 1000);
						out += " more\"";
						break;
					case 6:
						out += operators[next() % (sizeof(operators) / sizeof(operators[0]))];
						break;
					default:
						out += "/* note */";
						break;
					}
					out += ' ';
				}
				out += "\n";
			}
			out += "}\n";
		}
		return FString(out.data(), out.size());
	}();
	return text;
}

void BM_ScannerGetToken(benchmark::State& state)
{
	const FString& text = DefinitionText();
	int64_t tokens = 0;
	for (auto _ : state)
	{
		FScanner sc;
		sc.OpenString("bench", text);
		while (sc.GetToken())
		{
			tokens++;
		}
		benchmark::DoNotOptimize(sc.Line);
	}
	state.SetBytesProcessed(state.iterations() * int64_t(text.Len()));
	state.counters["tokens"] = double(tokens) / double(state.iterations());
}
BENCHMARK(BM_ScannerGetToken)->Unit(benchmark::kMillisecond);

void BM_ScannerGetString(benchmark::State& state)
{
	const FString& text = DefinitionText();
	int64_t strings = 0;
	for (auto _ : state)
	{
		FScanner sc;
		sc.OpenString("bench", text);
		while (sc.GetString())
		{
			strings++;
		}
		benchmark::DoNotOptimize(sc.Line);
	}
	state.SetBytesProcessed(state.iterations() * int64_t(text.Len()));
	state.counters["strings"] = double(strings) / double(state.iterations());
}
BENCHMARK(BM_ScannerGetString)->Unit(benchmark::kMillisecond);

}
