// Build tool: writes a form resource kept as text (the .dfm in resources/)
// as the binary component stream the program reads, so that the program
// does not convert its form at every start.
//
//   FormToBinary INPUT.dfm OUTPUT.dfm
//
// The output is written beside its final name and renamed into place, so an
// interrupted build never leaves half a form behind.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/io/Streams.h"
#include "platform/rtti/ObjectText.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT.dfm OUTPUT.dfm\n", argv[0]);
    return 2;
  }
  const std::string output = argv[2];
  const std::string partial = output + ".partial";
  try {
    TFileStream input(argv[1], fmOpenRead);
    {
      TFileStream binary(partial, fmCreate);
      ObjectTextToBinary(input, binary);
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) throw Exception("cannot rename " + partial);
  } catch (const std::exception& e) {
    std::remove(partial.c_str());
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
    return 1;
  }
  return 0;
}
