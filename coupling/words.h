// Splitting a line of an exchanged file into words.
#pragma once

#include <string>
#include <vector>

// The maximal runs of characters that are not delimiters, in order: runs of
// delimiters give no empty words, leading and trailing ones are ignored.
std::vector<std::string> SplitWords(const std::string& line, const std::string& delimiters);
