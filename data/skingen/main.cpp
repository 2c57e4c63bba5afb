// keldra-skingen <installation folder>: writes the demo skin (every picture the programs load,
// labelled) into the installation, with captions in the language of its language file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/skingen/SkinGen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: keldra-skingen <installation folder>\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  skingen::SkinGenerator generator((folder / "INI" / "Language.QXF").wstring());
  std::string failed;
  const int written = generator.WriteAll(folder.string(), &failed);
  if (written < 0) {
    std::fprintf(stderr, "keldra-skingen: cannot write %s\n", failed.c_str());
    return 1;
  }
  std::printf("keldra-skingen: %d pictures in %s\n", written, folder.string().c_str());
  return 0;
}
