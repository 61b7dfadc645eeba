#pragma once
// The running screen job: a cutscene or intermission sequence.

// Ends the running screen job; every node does it at the same tic.
void EndScreenJob();
