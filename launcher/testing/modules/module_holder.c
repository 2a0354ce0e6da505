/* module_holder LIBRARY: loads LIBRARY, prints "loaded" and waits for a line on
 * standard input; then sums the library's constant data (touching its pages)
 * and prints the sum. Stands for a running instance that maps a module while a
 * new start replaces it. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == NULL) return 3;
  void* symbol = dlsym(library, "qm_test_module_checksum");
  if (symbol == NULL) return 4;
  uint32_t (*checksum)(void);
  memcpy(&checksum, &symbol, sizeof checksum);
  printf("loaded\n");
  fflush(stdout);
  char line[16];
  if (fgets(line, sizeof line, stdin) == NULL) return 5;
  printf("%u\n", (unsigned)checksum());
  return 0;
}
