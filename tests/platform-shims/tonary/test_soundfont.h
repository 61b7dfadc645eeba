#pragma once
// The General MIDI soundfont the music tests play with: Debian's small
// TimGM6mb, which scripts/deps installs with the developer's set.

constexpr const char* TonaryTestSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
