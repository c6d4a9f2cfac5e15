// Case folding of ASCII letters only: names and tags compare this way in
// every character set, whatever the bytes above 127 mean.
#pragma once

// c with 'A'..'Z' made 'a'..'z'; every other value unchanged.
static inline int asciiLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
