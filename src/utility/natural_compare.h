#pragma once
// Natural-order comparison: digit runs compare by value, so "map2" sorts
// before "map10". Both return -1, 0 or 1.

int NaturalCompare(const char* a, const char* b);
// Letters compare after upper-casing.
int NaturalCompareNoCase(const char* a, const char* b);
