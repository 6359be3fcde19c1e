// The portable reading and printing of real numbers (what standard libraries without
// floating-point from_chars/to_chars get), built here under a namespace of its own so a test can
// hold it against the standard library's.
#define KW_NUMBER_TEXT_PORTABLE
#define kw kw_portable
#include "../../../engine/src/number_text.cpp"
