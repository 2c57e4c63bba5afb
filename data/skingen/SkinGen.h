#pragma once
// Draws the pictures of the demo skin table with the drawing layer and writes them as the
// programs read them: 24-bit BMP files, and GIF files for the animations.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/skingen/SkinTable.h"
#include "platform/gdi/surface.h"

namespace skingen {

// One file of a table line.
struct SkinFile {
  std::wstring name;  // file name
  int number;         // its number in the family; -1 for a single file
  const SkinPicture* line;
};
// Every file of the table, in table order.
std::vector<SkinFile> SkinFiles();

// A text the generator drew: at which size, and whether it fitted its place.
struct DrawnText {
  std::wstring text;
  int px;       // the font's height in pixels
  bool fitted;  // no wider than its place
};

class SkinGenerator {
 public:
  // languageFile: the installation's language file, whose key "Type" of section "Lan" names the
  // language ("ENG" English, anything else Korean) and which holds the captions given by number;
  // a missing file or text leaves such a caption its own text of the language, or empty.
  // language: "KOR" or "ENG" in place of the file's choice (empty: the file's).
  explicit SkinGenerator(std::wstring languageFile = L"", std::wstring language = L"");

  // The frames of one file of the table (one for a picture, several for an animation); empty
  // when the table has no such file.
  std::vector<std::shared_ptr<kgdi::Surface>> Frames(const std::wstring& fileName);
  // The first frame, or null.
  std::shared_ptr<kgdi::Surface> Picture(const std::wstring& fileName);
  // The picture of that name in a folder of the table (L"image", L"Monitor_img", ...), else the
  // first of that name, or null.
  std::shared_ptr<kgdi::Surface> PictureIn(const std::wstring& folder, const std::wstring& fileName);
  // The text of a caption for the number of a family (-1 for a single file).
  std::wstring CaptionText(const Caption& caption, int index, int number) const;
  // "KOR" or "ENG".
  const std::wstring& Language() const { return languageSection_; }
  // Every text drawn so far, in drawing order.
  const std::vector<DrawnText>& DrawnTexts() const { return drawn_; }

  // Writes every file of the table into the installation folder (creating the folders).
  // Returns the number of files written; on a failed write stops and returns -1 with the
  // path in *failedPath.
  int WriteAll(const std::string& installationFolder, std::string* failedPath = nullptr);

 private:
  std::vector<std::shared_ptr<kgdi::Surface>> Render(const SkinFile& file);
  // The frames of one line's file, cached by folder and name.
  std::vector<std::shared_ptr<kgdi::Surface>> FramesOf(const SkinFile& file);
  std::wstring languageFile_;
  std::wstring languageSection_;
  std::map<std::wstring, std::vector<std::shared_ptr<kgdi::Surface>>> cache_;
  std::vector<DrawnText> drawn_;
};

// The generator for an installation folder: the console's language file "INI/Language.QXF" when
// the folder has one; else (the remote client's folder) the language of its "Language.ini",
// whose numbered texts are the client's own, so numbered captions keep their own texts.
SkinGenerator GeneratorFor(const std::filesystem::path& installationFolder);

// The files of the remote client's folder "Monitor_img": its skin store's and its own windows'.
std::vector<std::wstring> MonitorPictureNames();
// The files of the setup tool's folder "image".
std::vector<std::wstring> KovexPictureNames();

// A GIF file of the frames (each frame 100 ms, looping); the frames use at most 256 colours.
bool WriteGifFile(const std::vector<std::shared_ptr<kgdi::Surface>>& frames, const std::string& nativePath);

}  // namespace skingen
