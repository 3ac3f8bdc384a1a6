// The draw program's forms: which draws the plain and the lit one may take, and that a draw gets
// its colours, its matrices and the light whichever form drew the one before it (Mesa's software
// OpenGL on an offscreen window).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "engine/Render.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/DrawProgram.h"
#include "platform/sdl/SdlPlatform.h"

namespace draw_program_test {

using engine::Color;
using engine::gl::DrawProgram;
using engine::gl::MaterialParams;
using engine::gl::TextureMode;

TEST(DrawProgramPlain, TakesOnlyDrawsWithNothingButTheTextureAndColours) {
  struct Case {
    const char* what;
    TextureMode mode;
    MaterialParams params;
    bool plain;
  };
  MaterialParams base;
  base.color = Color{0.5f, 0.25f, 1.0f, 0.75f};
  MaterialParams added = base;
  added.color2 = Color{0.0f, 0.0f, 0.1f, 0.0f};
  MaterialParams faded = base;
  faded.alpha = 0.5f;
  MaterialParams lit = base;
  lit.lit = true;
  MaterialParams bright = base;
  bright.color.a = 1.5f;  // the full program clamps the alpha it multiplies
  MaterialParams negative = base;
  negative.color.r = -0.5f;
  const Case cases[] = {
      {"a tinted texture", TextureMode::Rgba, base, true},
      {"the default material", TextureMode::Rgba, MaterialParams{}, true},
      {"an added colour", TextureMode::Rgba, added, false},
      {"an alpha below one", TextureMode::Rgba, faded, false},
      {"a lit draw", TextureMode::Rgba, lit, false},
      {"a colour alpha above one", TextureMode::Rgba, bright, false},
      {"a negative colour", TextureMode::Rgba, negative, false},
      {"glyph coverage", TextureMode::Coverage, base, false},
      {"an outlined glyph", TextureMode::Outlined, base, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawProgram::IsPlain(c.params, c.mode), c.plain) << c.what;
  }
}

TEST(DrawProgramLit, TakesLitTexturedDrawsButNotGlyphsOrUnlitOnes) {
  struct Case {
    const char* what;
    TextureMode mode;
    bool lit;
    bool litRgba;
  };
  const Case cases[] = {
      {"a lit mesh", TextureMode::Rgba, true, true},
      {"an unlit mesh", TextureMode::Rgba, false, false},
      {"lit glyph coverage", TextureMode::Coverage, true, false},
      {"a lit outlined glyph", TextureMode::Outlined, true, false},
  };
  for (const Case& c : cases) {
    MaterialParams p;
    p.lit = c.lit;
    EXPECT_EQ(DrawProgram::IsLitRgba(p, c.mode), c.litRgba) << c.what;
    // Alpha, added colour and out-of-range colours stay in the lit form's sums.
    p.alpha = 0.5f;
    p.color2 = Color{0.1f, 0.0f, 0.0f, 0.0f};
    p.color.a = 1.5f;
    EXPECT_EQ(DrawProgram::IsLitRgba(p, c.mode), c.litRgba) << c.what << ", faded and added";
  }
}

class DrawProgramOnDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    platform = tbtest::CreateOffscreenPlatform(32, 32, &error);
    ASSERT_NE(platform, nullptr) << error;
    ASSERT_TRUE(program.Init(platform->usesGles(), &error)) << error;
    // One triangle over the whole view; its uv and colour are the same at every corner.
    const float corners[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttrib3f(1, 0, 0, 1);
    glVertexAttrib2f(2, 0.5f, 0.5f);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    // A 1 x 1 texture of (100, 60, 200, 255).
    const unsigned char texel[] = {100, 60, 200, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, 32, 32);
    program.Use();
  }
  void TearDown() override {
    if (texture) glDeleteTextures(1, &texture);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }

  // The middle pixel after clearing to black and drawing the triangle with `params`.
  std::array<int, 3> Draw(const MaterialParams& params, TextureMode mode = TextureMode::Rgba) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program.SetMaterial(params, texture, mode);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char px[4] = {};
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
  }

  std::unique_ptr<engine::SdlPlatform> platform;
  DrawProgram program;
  GLuint vao = 0, vbo = 0, texture = 0;
};

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, const char* what) {
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1) << what << ", channel " << i;
}

TEST_F(DrawProgramOnDriver, EachDrawGetsItsColoursAndTheLastMatrices) {
  const engine::Mat4 identity(1.0f);
  const engine::Mat4 nowhere(0.0f);  // every corner on one point: nothing is drawn
  MaterialParams tinted;
  tinted.color = Color{0.5f, 1.0f, 0.25f, 1.0f};
  MaterialParams added = tinted;
  added.color2 = Color{0.2f, 0.0f, 0.4f, 0.0f};

  program.SetMatrices(identity, glm::mat3(1.0f));
  // texture x colour: (100 x 0.5, 60, 200 x 0.25)
  ExpectNear(Draw(tinted), {50, 60, 50}, "plain");
  // Set while the plain form was current, used by the full one.
  program.SetMvp(identity);
  // ... + colour2: (50 + 51, 60, 50 + 102)
  ExpectNear(Draw(added), {101, 60, 152}, "added colour");
  // Set while the full form was current, used by the plain one.
  program.SetMvp(nowhere);
  ExpectNear(Draw(tinted), {0, 0, 0}, "plain, drawn nowhere");
  program.SetMatrices(identity, glm::mat3(1.0f));
  ExpectNear(Draw(tinted), {50, 60, 50}, "plain again");
  // Another user of GL (the development panel) may change the current program between frames.
  glUseProgram(0);
  program.Use();
  ExpectNear(Draw(added), {101, 60, 152}, "full, after Use");
  ExpectNear(Draw(tinted), {50, 60, 50}, "plain, after Use");
}

TEST_F(DrawProgramOnDriver, AnOutlinedGlyphBlendsItsFaceOverItsRimInEitherForm) {
  program.SetMatrices(engine::Mat4(1.0f), glm::mat3(1.0f));
  MaterialParams glyph;
  glyph.outline = Color{1.0f, 0.0f, 0.0f, 1.0f};
  // The texel's red is the rim's coverage (100/255), green the face's (60/255); the face is
  // white over a red rim: face 0.235, rim 0.392 x (1 - 0.235) = 0.300, alpha 0.535, so
  // (0.235 + 0.300, 0.235, 0.235) / 0.535 = (1, 0.439, 0.439).
  ExpectNear(Draw(glyph, TextureMode::Outlined), {255, 112, 112}, "unlit outlined");
  // Lit, it takes the full form: a light straight on with no ambient leaves the colour as is.
  MaterialParams litGlyph = glyph;
  litGlyph.lit = true;
  program.SetLight(engine::Vec3(0, 0, -1), engine::Vec3(1.0f), engine::Vec3(0.0f));
  ExpectNear(Draw(litGlyph, TextureMode::Outlined), {255, 112, 112}, "lit outlined");
  // A matrix set while the lean outlined form was current reaches it.
  ExpectNear(Draw(glyph, TextureMode::Outlined), {255, 112, 112}, "unlit outlined again");
  program.SetMvp(engine::Mat4(0.0f));
  ExpectNear(Draw(glyph, TextureMode::Outlined), {0, 0, 0}, "outlined, drawn nowhere");
}

TEST_F(DrawProgramOnDriver, LitDrawsGetTheLightAndMatricesSetUnderAnyForm) {
  const engine::Mat4 identity(1.0f);
  MaterialParams tinted;
  tinted.color = Color{0.5f, 1.0f, 0.25f, 1.0f};
  MaterialParams lit = tinted;
  lit.lit = true;
  lit.color2 = Color{0.2f, 0.0f, 0.0f, 0.0f};
  MaterialParams litGlyphs = lit;  // the full program's lighting, for the same numbers

  program.SetMatrices(identity, glm::mat3(1.0f));
  ExpectNear(Draw(tinted), {50, 60, 50}, "plain");
  // Set while the plain form is current. The normal (0, 0, 1) faces the light head on:
  // (50, 60, 50) x (0.2 + 0.3) + (51, 0, 0).
  program.SetLight({0, 0, -1}, {0.3f, 0.3f, 0.3f}, {0.2f, 0.2f, 0.2f});
  ExpectNear(Draw(lit), {76, 30, 25}, "lit, facing the light");
  // A normal turned away leaves the ambient alone: (50, 60, 50) x 0.2 + (51, 0, 0).
  program.SetMatrices(identity, glm::mat3(-1.0f));
  ExpectNear(Draw(lit), {61, 12, 10}, "lit, turned away");
  program.SetMatrices(identity, glm::mat3(1.0f));
  ExpectNear(Draw(tinted), {50, 60, 50}, "plain between lit draws");
  ExpectNear(Draw(lit), {76, 30, 25}, "lit again");
  // Set while the lit form is current, used by it and then by the full one.
  program.SetLight({0, 0, -1}, {0.6f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.2f});
  ExpectNear(Draw(lit), {91, 48, 40}, "lit, brighter light");
  program.SetMaterial(litGlyphs, texture, TextureMode::Coverage);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  unsigned char px[4] = {};
  glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // Coverage 100 / 255 of white x the colour, lit by 0.8, plus the added red.
  EXPECT_NEAR(px[0], 51 + 255 * 0.5 * 0.8, 1) << "full form, lit";
  EXPECT_NEAR(px[1], 255 * 1.0 * 0.8, 1) << "full form, lit";
  // A lit draw whose alpha the full program would clamp: the lit form clamps it too.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  MaterialParams faded = lit;
  faded.color2 = Color::Clear();
  faded.color.a = 4.0f;
  faded.alpha = 0.125f;  // 4 x 0.125: half over black
  ExpectNear(Draw(faded), {20, 24, 20}, "lit, half alpha");
  faded.alpha = 1.0f;  // clamped to one, not four times the colour
  ExpectNear(Draw(faded), {40, 48, 40}, "lit, alpha clamped");
  glDisable(GL_BLEND);
}

}  // namespace draw_program_test
