#pragma once
// The VM opcodes that types name as their load, store and move instructions.
// The numbers are the instruction set's and never change.

#include <cstdint>

namespace TypeOps
{
constexpr uint8_t NOP = 0;
constexpr uint8_t LB = 13, LH = 15, LW = 17, LBU = 19, LHU = 21;
constexpr uint8_t LSP = 23, LDP = 25, LS = 27, LO = 29, LP = 31;
constexpr uint8_t LV2 = 33, LV3 = 35, LV4 = 37, LFV2 = 41, LFV3 = 43, LFV4 = 45;
constexpr uint8_t SB = 48, SH = 50, SW = 52, SSP = 54, SDP = 56, SS = 58, SP = 60, SO = 62;
constexpr uint8_t SV2 = 64, SV3 = 66, SV4 = 68, SFV2 = 70, SFV3 = 72, SFV4 = 74;
constexpr uint8_t MOV = 77, MOVF = 78, MOVS = 79, MOVA = 80, MOVV2 = 81, MOVV3 = 82, MOVV4 = 83;
}
