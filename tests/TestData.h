#pragma once
#include <string>

// What the tests find outside their programs: the folder of their data files
// (tests/data of the checkout) and the Python that runs their checking
// scripts.
//
// The folder's path is compiled into one small source of its own, generated
// by the build (TestDataFolder.cpp), so that no other object of the tests
// depends on where the checkout lies and a clone in another folder reuses
// them from the compiler cache.
const char* TestDataFolder();
#define FOLIAN_TEST_DATA (TestDataFolder())

// The system's Python, started directly: a version manager's wrapper on the
// PATH would add half a second to every check. -B keeps the checkout free
// of compiled files.
inline const std::string kPython = "/usr/bin/python3 -B";
