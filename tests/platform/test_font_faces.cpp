// The UI fonts read ahead of the renderer (on another thread while the window opens).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontFace.h"
#include "platform/gl/FontLibrary.h"

using engine::gl::FontFace;
using engine::gl::FontFaces;

namespace font_faces_test {

std::string InstalledRegular() { return FontFace::FindFontFile("DejaVu Sans", false); }

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tb-font-faces-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace font_faces_test

TEST(FontFaces, ReadsTheFontAndFallsBackToItForBold) {
  const std::string regular = font_faces_test::InstalledRegular();
  if (regular.empty()) GTEST_SKIP() << "fontconfig knows no DejaVu Sans here";
  const FontFaces faces = FontFaces::Load(regular, "/no/such/bold.ttf");
  ASSERT_NE(faces.regular, nullptr) << faces.error;
  EXPECT_EQ(faces.bold, faces.regular);
  EXPECT_TRUE(faces.error.empty());
  // The whole file is in memory: a glyph from near the font's end (ÿ) bakes with ink.
  const auto atlas = faces.regular->Bake(32);
  ASSERT_NE(atlas, nullptr);
  ASSERT_TRUE(atlas->Has(U'\u00ff'));
  const auto& glyph = atlas->Glyph(U'\u00ff');
  EXPECT_GT(glyph.x1 - glyph.x0, 4.0f);
  EXPECT_GT(glyph.y1 - glyph.y0, 10.0f);
  engine::gl::FontLibrary library{FontFaces(faces)};
  EXPECT_TRUE(library.available());
}

TEST(FontFaces, SaysWhyThereIsNoFont) {
  const FontFaces missing = FontFaces::Load("/no/such/regular.ttf", "/no/such/bold.ttf");
  EXPECT_EQ(missing.regular, nullptr);
  EXPECT_EQ(missing.error, "cannot open font file /no/such/regular.ttf");

  const auto text = font_faces_test::Scratch("text.ttf");
  std::ofstream(text) << "not a font at all, only words";
  const FontFaces notFont = FontFaces::Load(text.string(), text.string());
  EXPECT_EQ(notFont.regular, nullptr);
  EXPECT_EQ(notFont.error, "not a usable TrueType font: " + text.string());
  std::filesystem::remove(text);

  const auto empty = font_faces_test::Scratch("empty.ttf");
  std::ofstream(empty).flush();
  EXPECT_EQ(FontFaces::Load(empty.string(), empty.string()).regular, nullptr);
  std::filesystem::remove(empty);
}
