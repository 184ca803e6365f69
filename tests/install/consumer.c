/* A C program that uses the installed library: writes the map of a seed to
 * the file named by its argument. */
#include <stdio.h>
#include <zorv/zorv.h>

int main(int argc, char** argv) {
  unsigned char* data = NULL;
  size_t size = 0;
  if (argc != 2) return 2;
  if (zorv_generate_vxl(1, 0, &data, &size) != 0) return 1;
  FILE* out = fopen(argv[1], "wb");
  if (!out || fwrite(data, 1, size, out) != size || fclose(out) != 0) return 1;
  zorv_free(data);
  return 0;
}
