// Short options in the classic style: "-ds 7" is the flag d, then s with the
// parameter "7". The list is the address of its first slot; its count and
// capacity sit in a small header in front of it, and an empty slot ends it.
#pragma once

#include <cstddef>

// Reads words 1 to count - 1. A letter found in parameter_letters takes the
// rest of its word or, failing that, the next word as its parameter. Moves the
// words that are not options to the front (from place 1) and sets count to how
// many words are kept, word 0 included. Returns no list on failure: count is
// then 0 if a parameter letter ended the command line, and unchanged if memory
// ran out.
char** parse_options(int* count, char** words, const char* parameter_letters);

// Releases every entry and then the list; accepts no list.
void free_options(char** list);

// Number of counted slots, the empty end slot included.
size_t option_list_count(char** list);
size_t option_list_capacity(char** list);

// Allocation used for the list and its entries (realloc's contract; the blocks
// are released with free), replaceable so that tests can make it fail.
extern void* (*option_realloc)(void* block, size_t size);
