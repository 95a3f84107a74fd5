// Writes the game's resource pictures into a folder (normally resources/),
// and its two sounds as WAV files for an MP3 encoder. Run by the build target
// "artwork" only on request; the game never needs it.
//
//   make_artwork <pictures folder> <wav folder> [--preview <folder>]
#include <cstdio>
#include <filesystem>
#include <string>

#include "Artwork.h"
#include "Sounds.h"
#include "framework/Picture.h"

namespace fs = std::filesystem;
using namespace artwork;

namespace {

// The title lettering measured below is checked against this width, and its height is passed on so
// the illustration's backdrop lines up under the title band.
constexpr int kIllustrationWidth = 1800;
constexpr int kIllustrationHeight = 1260;

// Silhouettes are flattened onto white and colour pictures onto black. The saved PNG is then
// reopened, and the picture counts as written only if the file loads back at the expected width
// and height.
bool WritePicture(const PictureArt& art, const fs::path& folder) {
  Canvas canvas(art.width, art.height);
  art.draw(canvas);
  fw::PicturePtr pic = ToPicture(canvas, art.silhouette ? ClearColour::White : ClearColour::Black);
  fs::path file = folder / art.file;
  if (!SavePng(pic, file)) return false;
  fw::PicturePtr back = fw::Picture::Open(file);
  return back && back->Width() == art.width && back->Height() == art.height;
}

// Every picture enlarged four times on a mid grey, for looking at them.
void WritePreview(const fs::path& folder) {
  auto all = Icons();
  for (auto& a : ColourPictures()) all.push_back(a);
  // Each cell holds a 64-pixel picture at four times its size, 256 pixels, plus an 8-pixel margin
  // on each side, giving 272.
  const int zoom = 4, cell = 64 * zoom + 16;
  // Five cells per row, with the row count rounded up: for example, 12 pictures give (12 + 4) / 5
  // = 3 rows.
  Canvas sheet(cell * 5, cell * ((int(all.size()) + 4) / 5));
  cairo_t* cr = sheet.cr();
  SetColour(cr, 0x8C8C8C);
  cairo_paint(cr);
  for (size_t i = 0; i < all.size(); ++i) {
    Canvas c(all[i].width, all[i].height);
    all[i].draw(c);
    cairo_save(cr);
    cairo_translate(cr, (i % 5) * cell + 8, (i / 5) * cell + 8);
    SetColour(cr, 0xB4B4B4);
    cairo_rectangle(cr, 0, 0, all[i].width * zoom, all[i].height * zoom);
    cairo_fill(cr);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, c.Surface(), 0, 0);
    // Nearest-neighbour filtering shows each source pixel as a sharp 4 × 4 block instead of a
    // blurred one.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  SavePng(ToPicture(sheet, ClearColour::Black), folder / "pictures.png");

  // The colour pictures once more on light, dark and saturated grounds.
  const unsigned grounds[] = {0x2878C8, 0xF5DC3C, 0x141414, 0xFFFFFF};
  // One row per colour picture, with one column for each of the four grounds.
  auto colour = ColourPictures();
  Canvas grounded(cell * 4, cell * int(colour.size()));
  for (size_t i = 0; i < colour.size(); ++i) {
    Canvas c(colour[i].width, colour[i].height);
    colour[i].draw(c);
    for (int k = 0; k < 4; ++k) {
      cairo_t* g = grounded.cr();
      cairo_save(g);
      cairo_translate(g, k * cell, int(i) * cell);
      SetColour(g, grounds[k]);
      cairo_rectangle(g, 0, 0, cell, cell);
      cairo_fill(g);
      cairo_translate(g, 8, 8);
      cairo_scale(g, zoom, zoom);
      cairo_set_source_surface(g, c.Surface(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(g), CAIRO_FILTER_NEAREST);
      cairo_paint(g);
      cairo_restore(g);
    }
  }
  SavePng(ToPicture(grounded, ClearColour::Black), folder / "colour.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <pictures folder> <wav folder> [--preview <folder>]\n", argv[0]);
    return 2;
  }
  // Errors from create_directories go into ec and are not checked; a folder that could not be made
  // shows up later as a write failure.
  fs::path pictures = argv[1], sounds = argv[2];
  std::error_code ec;
  fs::create_directories(pictures, ec);
  fs::create_directories(sounds, ec);
  int failures = 0;

  auto all = Icons();
  for (auto& a : ColourPictures()) all.push_back(a);
  // A failed picture is reported and counted, and the loop goes on with the rest.
  for (const PictureArt& art : all)
    if (!WritePicture(art, pictures)) {
      std::fprintf(stderr, "could not write %s\n", art.file.c_str());
      ++failures;
    }

  TitleSize title = MeasureTitle("Gillius ADF", " 1.0");
  std::printf("title lettering %d x %d pixels\n", title.width, title.height);
  // An over-wide title only prints a warning and is not counted as a failure.
  if (title.width > kIllustrationWidth)
    std::fprintf(stderr, "warning: the title (%d pixels) is wider than the illustration\n", title.width);
  auto illustration = Illustration(kIllustrationWidth, kIllustrationHeight, title.height);
  if (!SaveJpeg(ToPicture(*illustration, ClearColour::Black), pictures / "VisualInstructions.jpg", 90)) {
    std::fprintf(stderr, "could not write VisualInstructions.jpg\n");
    ++failures;
  }

  auto whoosh = Whoosh();
  Normalise(whoosh, 0.89f);  // -1 dBFS, headroom for the encoder
  auto chime = RisingChime();
  Normalise(chime, 0.89f);
  // The || short-circuits, so if the whoosh fails the chime is not written, and both together
  // count as one failure.
  if (!WriteWav(sounds / "FlipPiece.wav", whoosh) || !WriteWav(sounds / "LevelUp.wav", chime)) {
    std::fprintf(stderr, "could not write the sounds\n");
    ++failures;
  }

  // The preview is made only when a folder follows "--preview", and its results do not affect the
  // exit code.
  if (argc >= 5 && std::string(argv[3]) == "--preview") {
    fs::create_directories(argv[4], ec);
    WritePreview(argv[4]);
  }
  // Exit code 0 means everything was written, 1 means at least one write failed, and 2 is a usage
  // error.
  return failures == 0 ? 0 : 1;
}
