/* Prints the time the machine takes to give a process one fresh page of
   memory (a first touch of anonymous memory), averaged over 100 MB: the cost
   that every page a run of quillorycl touches for the first time pays. */
#include <stdio.h>
#include <sys/mman.h>
#include <time.h>

int main(void) {
  const size_t size = (size_t)100 << 20, page = 4096;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  volatile char* memory =
      mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 1;
  for (size_t at = 0; at < size; at += page) memory[at] = 1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double nanoseconds =
      (double)(end.tv_sec - start.tv_sec) * 1e9 + (double)(end.tv_nsec - start.tv_nsec);
  printf("%.2f us\n", nanoseconds / (double)(size / page) / 1000.0);
  return 0;
}
