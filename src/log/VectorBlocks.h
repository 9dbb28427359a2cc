#pragma once

// The character blocks of the output's decoding, searches and encoding use SSE2
// where the processor has it. A build that defines BREVANTO_PORTABLE_BLOCKS
// takes the portable blocks instead: the sanitizer build does, so that the path
// other processors take is compiled and tested too.
#if defined(__SSE2__) && !defined(BREVANTO_PORTABLE_BLOCKS)
#define BREVANTO_SSE2_BLOCKS 1
#include <emmintrin.h>
#endif
