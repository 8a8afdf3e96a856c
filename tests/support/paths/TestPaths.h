// The checkout's source and build folders for tests and benchmarks that read fixtures or write
// scratch files. Resolved at run time in one unit (TestPaths.cpp), so no other unit's compile
// line or preprocessed text carries an absolute path and a second checkout hits the compiler
// cache. Every test and benchmark target that links korva_testpaths sees this header
// (force-included); the names are the macros tests have always used, now expressions of type
// const char* rather than string literals: join them with std::string, not by juxtaposition.
#pragma once

const char* KorvaSourceDir();
const char* KorvaBinaryDir();

#define KORVA_SOURCE_DIR (KorvaSourceDir())
#define KORVA_BINARY_DIR (KorvaBinaryDir())
