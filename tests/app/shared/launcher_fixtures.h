#pragma once
// What the launcher's tests share: a store in a temporary folder, a run loop
// on a fake clock, and the diagnostics said meanwhile.

#include <string>
#include <string_view>
#include <vector>

#include "defaults/user_defaults.h"
#include "runloop/run_loop.h"
#include "shared/diagnostics.h"
#include "support/tempdir.h"

namespace launchertest
{

// Takes the launcher's lines for its lifetime.
class DiagnosticCapture
{
public:
	DiagnosticCapture()
		: previous(SetDiagnosticSink([this](std::string_view line) { lines.emplace_back(line); }))
	{
	}
	~DiagnosticCapture() { SetDiagnosticSink(std::move(previous)); }
	DiagnosticCapture(const DiagnosticCapture&) = delete;
	DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

	std::vector<std::string> take() { return std::exchange(lines, {}); }

	std::vector<std::string> lines;

private:
	DiagnosticSink previous;
};

struct StoreFixture
{
	testsupport::TempDir folder;
	std::string storePath = (folder.path() / "mirel-defaults").string();
	UserDefaults defaults{storePath};
	FakeClock clock;
	RunLoop loop{clock};
	DiagnosticCapture said;

	// Runs what the run loop has queued.
	void settle()
	{
		while (loop.runOnce(0))
		{
		}
	}
};

}
