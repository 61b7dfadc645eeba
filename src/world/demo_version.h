#pragma once
// The demo format: the version this program writes, and the one read from
// the header of the demo playing.

// The version written into new demos and the oldest format still read as
// it stands; older ones play with a warning.
constexpr int DEMOGAMEVERSION = 545;
extern int demover;
