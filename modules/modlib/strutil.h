// Text helpers over zero-terminated 8-bit texts, working in place or into a
// buffer the caller provides. Each function states how much room it needs.
#pragma once
#include <cstdint>

// Copies exactly n bytes, no terminator (n <= 0 copies nothing).
void copy_chars(char* destination, const char* source, int n);
// Copies at most n characters and terminates (n <= 0 gives an empty text);
// up to n + 1 bytes are written.
void copy_n_terminated(char* destination, const char* source, int n);
// Copy or append the text, then put a zero two bytes after its terminator
// (the byte right after the terminator is left as it was): a double-zero end
// for consumers that read a list of texts. Needs two bytes beyond the
// terminator.
void copy_double_nul(char* destination, const char* source);
void concat_double_nul(char* destination, const char* source);

// Removes trailing bytes 0 to 32 (blanks and control characters); bytes
// above 127, the accented letters of Windows-1252 among them, stay. Returns
// text.
char* rtrim(char* text);
// Removes leading bytes outside 33..127 (blanks, control characters, bytes
// above 127) by moving the rest to the front. Returns text.
char* ltrim(char* text);
char* strip_leading_nonprint(char* text);  // the same as ltrim

// Replaces every occurrence of from by to.
void replace_char(char* text, char from, char to);
// Inserts inserted into text before the 0-based position (at most the length
// of text; any other position changes nothing). text needs room for both.
void insert_text(const char* inserted, char* text, int position);
// A field of exactly width characters: the source cut to width, or followed
// by blanks. width <= 0 gives an empty text. Needs width + 1 bytes.
void pad_right(char* destination, const char* source, int width);
// A field of width characters with the source aligned in it: alignment 0
// left, 1 centred (an odd blank goes to the left), 2 right. A source at least
// as long as the field is cut to width. width <= 0 gives an empty text; any
// other alignment leaves the destination unchanged. Needs width + 1 bytes.
void pad_text(char* destination, const char* source, int alignment, int width);
// The n-th token of text (counted from 1; n <= 1 means the first), split at
// any of the delimiter characters, runs of delimiters counting as one; empty
// when there are fewer tokens. Uses no shared tokenizer state and leaves text
// as it was. Needs room for the token. Returns destination.
char* nth_token(char* destination, const char* text, const char* delimiters, int n);
// The value in decimal with locale_thousand_sep() every three digits from the
// right (a minus sign in front of negative values). Needs 28 bytes.
void thousands_text(char* destination, long long value);
