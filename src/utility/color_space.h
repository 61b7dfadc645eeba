#pragma once
// Conversions between red-green-blue and hue-saturation-value, every
// component 0 to 1 except the hue, which is in degrees (0 up to 360).

void RGBtoHSV(float r, float g, float b, float* h, float* s, float* v);
void HSVtoRGB(float* r, float* g, float* b, float h, float s, float v);
