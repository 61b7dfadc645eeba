#pragma once

// Debian's libsndfile leaks libvorbis's stream information when an Ogg
// Vorbis file turns out damaged while its headers are read; that is the
// library's, and neither a campaign nor a replay must stop at it. Each
// campaign program of a music-library target defines the suppression hook
// with this text; the replay program, which links every target, defines it
// once.
inline constexpr const char* LibraryLeakSuppressions = "leak:vorbis_info_init\n";
