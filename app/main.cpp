#include <cstdio>

// Program entry. The wizard's window arrives with the GUI class layer; until
// then the program says so and ends.
int main() {
  std::fprintf(stderr,
               "cenapeci: the quote wizard's window is not built yet; "
               "this build provides the platform core only.\n");
  return 1;
}
