// Entry point of the game.
#include <cstdio>

int main() {
  std::printf("Tessora: the game window is not built yet; run 'make test' to exercise what is.\n");
  return 0;
}
