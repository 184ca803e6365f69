/* A C program that makes seed 1's map on several threads at once, for runs
 * under a memory limit: one line per call, "ok SIZE HASH" (FNV-1a, 64 bits)
 * or "error CODE". Whatever the calls give, the program itself ends with 0. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "zorv/zorv.h"

#define MOST_CALLERS 64

struct call {
  int error;
  size_t size;
  uint64_t hash;
};

static uint64_t fnv1a(const unsigned char* data, size_t size) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

static void* make_map(void* result) {
  struct call* call = result;
  unsigned char* data = NULL;
  call->error = zorv_generate_vxl(1, 0, &data, &call->size);
  if (call->error == 0) call->hash = fnv1a(data, call->size);
  zorv_free(data);
  return NULL;
}

int main(int argc, char** argv) {
  const int callers = argc > 1 ? atoi(argv[1]) : 1;
  if (callers < 1 || callers > MOST_CALLERS) return 2;
  struct call calls[MOST_CALLERS];
  pthread_t threads[MOST_CALLERS];
  int started[MOST_CALLERS];
  for (int i = 0; i < callers; ++i) {
    calls[i].error = 0;
    started[i] = callers == 1 ? 0 : pthread_create(&threads[i], NULL, make_map, &calls[i]) == 0;
    /* A caller thread that cannot start makes its call on the main thread. */
    if (!started[i]) make_map(&calls[i]);
  }
  for (int i = 0; i < callers; ++i) {
    if (started[i]) pthread_join(threads[i], NULL);
    if (calls[i].error == 0)
      printf("ok %zu %016llx\n", calls[i].size, (unsigned long long)calls[i].hash);
    else
      printf("error %d\n", calls[i].error);
  }
  return 0;
}
