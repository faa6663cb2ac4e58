/* The bare process that the start-up time of quillorycl is measured against:
   it prints one line and ends. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}
