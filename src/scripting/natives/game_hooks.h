#pragma once
// What the natives ask of the game flow above them. The game fills the
// entries at start-up (game/network); unfilled, the natives answer as a
// game without a network would.

struct FNativeGameHooks
{
	// The network's latency severity (0 good .. 3 bad), with the local
	// delay and the arbitrator's delay in milliseconds.
	int (*GetLatency)(int* localDelay, int* arbitratorDelay) = nullptr;
};

extern FNativeGameHooks NativeGameHooks;
