#include "shared/diagnostics.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{

DiagnosticSink& InstalledSink()
{
	static DiagnosticSink sink;
	return sink;
}

}

void LauncherLog(std::string_view text)
{
	// The detail is often outside text (a file or category name); a line
	// break in it must not start a line of its own.
	std::string line(text);
	for (char& character : line)
	{
		const auto byte = static_cast<unsigned char>(character);
		if (byte < 0x20 || byte == 0x7F)
			character = '?';
	}
	if (const DiagnosticSink& sink = InstalledSink())
	{
		sink(line);
		return;
	}
	std::fwrite(line.data(), 1, line.size(), stdout);
	std::fputc('\n', stdout);
	std::fflush(stdout);
}

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink)
{
	return std::exchange(InstalledSink(), std::move(sink));
}
