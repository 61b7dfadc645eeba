#pragma once
// Bits of the draw info's per-view arrays that the traversal reads and sets.

#include <cstdint>

// The portal code's request to visit a node or subsector whatever the
// clipper says.
constexpr uint8_t RENDERFLAG_FORCEVISIT = 0x10;
// The section's flats are made in this view.
constexpr uint8_t SECTIONFLAG_FLATDONE = 8;
