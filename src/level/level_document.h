#pragma once
// What every part of the level document shares, wherever the part is
// written: the one error of a document that does not fit the loaded map.

// The message of every mismatch between a document and the loaded map: its
// element counts and references must fit the map they were saved from.
[[noreturn]] void ThrowDifferentLevel();
