#include "app/options.h"

#include <cstdlib>
#include <cstring>

void* (*option_realloc)(void* block, size_t size) = std::realloc;

namespace {

struct ListHeader {
  size_t count;
  size_t capacity;
};

ListHeader* header_of(char** list) { return reinterpret_cast<ListHeader*>(list) - 1; }
char** slots_of(ListHeader* header) { return reinterpret_cast<char**>(header + 1); }

// Small lists grow one slot at a time, larger ones at least double.
size_t grown_capacity(size_t capacity, size_t needed) {
  if (capacity < 4) return needed;
  return needed > 2 * capacity ? needed : 2 * capacity;
}

// Appends entry (an empty slot when null); on failure the list is released
// together with entry and null is returned.
char** append_slot(char** list, char* entry) {
  ListHeader* header = list ? header_of(list) : nullptr;
  const size_t count = header ? header->count : 0;
  const size_t capacity = header ? header->capacity : 0;
  if (count + 1 > capacity) {
    const size_t new_capacity = grown_capacity(capacity, count + 1);
    void* grown = option_realloc(header, sizeof(ListHeader) + new_capacity * sizeof(char*));
    if (!grown) {
      std::free(entry);
      free_options(list);
      return nullptr;
    }
    header = static_cast<ListHeader*>(grown);
    header->count = count;
    header->capacity = new_capacity;
  }
  slots_of(header)[header->count++] = entry;
  return slots_of(header);
}

// The letter followed by a copy of its parameter (none for a plain flag).
char* make_entry(char letter, const char* parameter) {
  const size_t length = parameter ? std::strlen(parameter) : 0;
  char* entry = static_cast<char*>(option_realloc(nullptr, length + 2));
  if (!entry) return nullptr;
  entry[0] = letter;
  if (length > 0) std::memcpy(entry + 1, parameter, length);
  entry[length + 1] = '\0';
  return entry;
}

}  // namespace

char** parse_options(int* count, char** words, const char* parameter_letters) {
  const int n = *count;
  int w = 1;
  char** list = nullptr;
  for (int r = 1; r < n; ++r) {
    const char* word = words[r];
    if (word[0] != '-') {
      words[w++] = words[r];
      continue;
    }
    if (word[1] == '\0') {
      // A lone "-" ends the options; everything after it is kept as it is.
      for (++r; r < n; ++r) words[w++] = words[r];
      break;
    }
    for (const char* c = word + 1; *c != '\0'; ++c) {
      const char* parameter = nullptr;
      const bool takes_parameter = std::strchr(parameter_letters, *c) != nullptr;
      if (takes_parameter && c[1] != '\0') {
        parameter = c + 1;
      } else if (takes_parameter) {
        if (r == n - 1) {
          *count = 0;
          free_options(list);
          return nullptr;
        }
        parameter = words[++r];
      }
      char* entry = make_entry(*c, parameter);
      if (!entry) {
        free_options(list);
        return nullptr;
      }
      list = append_slot(list, entry);
      if (!list) return nullptr;
      if (parameter) break;  // the parameter used up the rest of the word, or the next word
    }
  }
  list = append_slot(list, nullptr);
  if (!list) return nullptr;
  *count = w;
  return list;
}

void free_options(char** list) {
  if (!list) return;
  ListHeader* header = header_of(list);
  for (size_t i = 0; i < header->count; ++i) std::free(list[i]);
  std::free(header);
}

size_t option_list_count(char** list) { return header_of(list)->count; }
size_t option_list_capacity(char** list) { return header_of(list)->capacity; }
