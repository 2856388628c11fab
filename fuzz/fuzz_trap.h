#pragma once
// What every fuzz target does with a check's answer: a broken invariant is a finding.

#include <cstdio>
#include <string>

inline void TrapOnFault(const std::string& fault) {
    if (fault.empty()) return;
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    __builtin_trap();
}
