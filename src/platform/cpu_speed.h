#pragma once
// Start-up set-up of the cycle timer's conversion factors.

// Sets SecondsPerCycle and MillisecondsPerCycle from the frequency of the
// counter the cycle timer reads. Nothing is measured: the counter's rate is
// fixed by the clock it reads.
void CalculateCPUSpeed();
