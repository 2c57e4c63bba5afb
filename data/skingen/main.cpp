// keldra-skingen <installation folder>: writes the demo skin (every picture the programs load,
// labelled) into the installation, with captions in the language of its language file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/skingen/SkinGen.h"

int main(int argc, char** argv) {
  // An option is never taken for a folder (a folder named like one is given as ./-name).
  const bool option = argc == 2 && argv[1][0] == '-';
  if (argc != 2 || option) {
    const bool help = option && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
    std::fprintf(help ? stdout : stderr, "usage: keldra-skingen <installation folder>\n");
    return help ? 0 : 2;
  }
  const std::filesystem::path folder(argv[1]);
  skingen::SkinGenerator generator = skingen::GeneratorFor(folder);
  std::string failed;
  const int written = generator.WriteAll(folder.string(), &failed);
  if (written < 0) {
    std::fprintf(stderr, "keldra-skingen: cannot write %s\n", failed.c_str());
    return 1;
  }
  std::printf("keldra-skingen: %d pictures in %s\n", written, folder.string().c_str());
  return 0;
}
