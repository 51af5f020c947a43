#include "app/Commands.h"

#include <cstdlib>

void onKeyDown(uint8_t key) {
  switch (key) {
    case 'q':
      std::exit(0);
    default:
      break;
  }
}
