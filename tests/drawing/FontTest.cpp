// Font tables, face selection and the three ways of loading a font, on fixtures rewritten from the
// installed Roboto; hostile files are refused without a read outside their bytes.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "HeadlessGraphics.h"
#include "IFontData.h"
#include "LinuxFont.h"
#include "RecordingGraphics.h"
#include "ScratchFolder.h"

namespace iplug::igraphics::test
{
namespace
{

// Lets tests pass a vector with an optional face index.
IFontData Parse(const std::vector<uint8_t>& bytes, int face = 0)
{
  return IFontData(bytes.data(), static_cast<int>(bytes.size()), face);
}

TEST(FontInfoTest, SingleFaceReadsNamesAndMetrics)
{
  const std::vector<uint8_t> bold = FontFixtures::Roboto("Bold");
  ASSERT_FALSE(bold.empty());
  const IFontData info(bold.data(), static_cast<int>(bold.size()), 0);
  ASSERT_TRUE(info.IsValid());
  EXPECT_STREQ(info.GetFamily(), "Roboto");
  EXPECT_STREQ(info.GetStyle(), "Bold");
  EXPECT_EQ(info.GetUnitsPerEM(), 2048);
  EXPECT_GT(info.GetAscender(), 0);
  EXPECT_LT(info.GetDescender(), 0);
  EXPECT_EQ(info.GetMacStyle() & 1, 1) << "the bold bit";
  // The expected ratio is units per EM over the full span, the ascender minus the negative
  // descender.
  EXPECT_NEAR(info.GetHeightEMRatio(), 2048.0 / (info.GetAscender() - info.GetDescender()), 1e-12);

  EXPECT_FALSE(Parse(bold, 1).IsValid()) << "a single-face file has only face 0";
  EXPECT_FALSE(Parse(bold, -1).IsValid());
  // An empty style matches the first face, and a style that no face has gives -1.
  EXPECT_EQ(PlatformFont::GetFaceIdx(bold.data(), static_cast<int>(bold.size()), ""), 0);
  EXPECT_EQ(PlatformFont::GetFaceIdx(bold.data(), static_cast<int>(bold.size()), "Bold"), 0);
  EXPECT_EQ(PlatformFont::GetFaceIdx(bold.data(), static_cast<int>(bold.size()), "Italic"), -1);
}

TEST(FontInfoTest, CollectionSelectsTheFaceOfTheWantedStyle)
{
  const std::vector<uint8_t> ttc =
      FontFixtures::Collection({FontFixtures::Roboto("Regular"), FontFixtures::Roboto("Bold")});
  const int size = static_cast<int>(ttc.size());
  EXPECT_STREQ(Parse(ttc, 0).GetStyle(), "Regular");
  EXPECT_STREQ(Parse(ttc, 1).GetStyle(), "Bold");
  // A face index past the collection's count is invalid, just as any index but 0 is for a
  // single-face file.
  EXPECT_FALSE(Parse(ttc, 2).IsValid());
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), size, "Bold"), 1);
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), size, "Regular"), 0);
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), size, ""), 0);
  EXPECT_EQ(PlatformFont::GetFaceIdx(ttc.data(), size, "Italic"), -1);

  std::vector<uint8_t> version3 = ttc;
  // Byte 5 is the low byte of the major version, so the header now claims version 3.0.
  version3[5] = 3;
  EXPECT_FALSE(Parse(version3, 0).IsValid()) << "only collection versions 1 and 2";
}

TEST(FontInfoTest, MacintoshNameRecordsServeWhenThereIsNoMicrosoftOne)
{
  const std::vector<uint8_t> font =
      FontFixtures::MacintoshNamesOnly(FontFixtures::Roboto("Bold"), "Mac Family", "Heavy");
  const IFontData info = Parse(font);
  ASSERT_TRUE(info.IsValid());
  EXPECT_STREQ(info.GetFamily(), "Mac Family");
  EXPECT_STREQ(info.GetStyle(), "Heavy");
  // The face search finds the style through the same Macintosh record.
  EXPECT_EQ(PlatformFont::GetFaceIdx(font.data(), static_cast<int>(font.size()), "Heavy"), 0);
}

TEST(FontInfoTest, NotAFontIsInvalid)
{
  // In order: no bytes, three bytes, a 12-byte header starting wOFF, a bare TrueType version with
  // no table count, and a collection header that ends before its face count.
  const std::vector<std::vector<uint8_t>> cases = {{},
                                                   {0, 1, 0},
                                                   {'w', 'O', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0},
                                                   {0, 1, 0, 0},
                                                   {'t', 't', 'c', 'f', 0, 1, 0, 0}};
  for (const std::vector<uint8_t>& bytes : cases)
    EXPECT_FALSE(Parse(bytes).IsValid()) << bytes.size() << " bytes";
  // A null pointer with a non-zero size is refused too.
  EXPECT_FALSE(IFontData(nullptr, 10, 0).IsValid());
}

// Every kind of lie a file can tell about its own layout: each makes the font invalid.
TEST(FontInfoTest, OffsetsAndCountsOutsideTheDataMakeTheFontInvalid)
{
  const std::vector<uint8_t> bold = FontFixtures::Roboto("Bold");
  // Here the name table is the last thing in the file and has no Microsoft records, so the
  // search runs through all of them.
  const std::vector<uint8_t> macNames = FontFixtures::MacintoshNamesOnly(bold, "Fam", "Sty");
  const uint32_t name = FontFixtures::TableOffset(macNames, "name");
  auto entryOf = [&](const char* tag)
  {
    // Reads numTables from bytes 4 and 5 and walks the 16-byte records, returning 0 when the tag
    // is absent; macNames keeps bold's directory layout, so the offsets serve both.
    for (size_t i = 0; i < static_cast<size_t>(bold[4] << 8 | bold[5]); ++i)
      if (std::memcmp(bold.data() + 12 + 16 * i, tag, 4) == 0)
        return 12 + 16 * i;
    return size_t(0);
  };
  auto bigEndian = [](size_t v)
  {
    return std::vector<uint8_t>{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  };
  struct Lie
  {
    const char* what;
    // Held by reference, since each lie points at bold or macNames, which outlive the loop.
    const std::vector<uint8_t>& font;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  // A table count of 0xFFFF would need a 12 + 16 x 65535-byte directory. The head and hhea offsets
  // point past the end, or so near it that the table cannot fit. The name lies raise the record
  // count, the storage offset and the first record's length field at name + 6 + 8.
  const std::vector<Lie> lies = {
      {"table count beyond the data", bold, 4, {0xFF, 0xFF}},
      {"head past the end", bold, entryOf("head") + 8, {0x7F, 0xFF, 0xFF, 0xFF}},
      {"head at the last bytes", bold, entryOf("head") + 8, bigEndian(bold.size() - 10)},
      {"hhea at the last bytes", bold, entryOf("hhea") + 8, bigEndian(bold.size() - 6)},
      {"name record count beyond the data", macNames, name + 2, {0xFF, 0xFF}},
      {"string storage past the end", macNames, name + 4, {0xFF, 0xFF}},
      {"string length past the end", macNames, name + 6 + 8, {0x7F, 0xFF}},
  };
  for (const Lie& lie : lies)
  {
    std::vector<uint8_t> font = lie.font;
    // Each lie edits a fresh copy, so only one is present at a time.
    std::copy(lie.bytes.begin(), lie.bytes.end(), font.begin() + static_cast<std::ptrdiff_t>(lie.at));
    EXPECT_FALSE(Parse(font).IsValid()) << lie.what;
  }

  // A collection whose face offset points past the end, or into the middle of nowhere.
  std::vector<uint8_t> ttc = FontFixtures::Collection({bold});
  // With one face, its offset is bytes 12 to 15. The three values are near the top of the 32-bit
  // range (an unchecked sum would wrap), two bytes before the end, and 3, which points inside the
  // header.
  for (uint32_t offset : {0xFFFFFFF0u, static_cast<uint32_t>(ttc.size() - 2), 3u})
  {
    std::vector<uint8_t> lying = ttc;
    for (int i = 0; i < 4; ++i)
      lying[12 + i] = static_cast<uint8_t>(offset >> (24 - 8 * i));
    EXPECT_FALSE(Parse(lying).IsValid()) << "face at " << offset;
  }
  // A face count far beyond the offsets that follow.
  std::vector<uint8_t> counted(ttc.begin(), ttc.begin() + 16);
  counted[8] = counted[9] = counted[10] = counted[11] = 0xFF;
  EXPECT_FALSE(Parse(counted, 5).IsValid());
  EXPECT_EQ(PlatformFont::GetFaceIdx(counted.data(), static_cast<int>(counted.size()), "Bold"), -1);
}

// An odd UTF-16 length whose extra byte would lie beyond the data.
TEST(FontInfoTest, OddStringLengthAtTheEndOfTheDataIsRefused)
{
  std::vector<uint8_t> font = FontFixtures::MacintoshNamesOnly(FontFixtures::Roboto("Bold"), "Fam", "Sty");
  const uint32_t name = FontFixtures::TableOffset(font, "name");
  // The second record becomes a Microsoft one of odd length ending at the last byte.
  const size_t record = name + 6 + 12;
  // Sets platform 3, encoding 1 and a language, the record's first three 16-bit fields, while its
  // name ID stays 2.
  const uint8_t microsoft[] = {0, 3, 0, 1, 0x04, 0x09};
  std::copy(std::begin(microsoft), std::end(microsoft), font.begin() + static_cast<std::ptrdiff_t>(record));
  // Length 3 covers "Sty" at storage offset 3, the file's last three bytes, and an odd length read
  // as UTF-16 would need a fourth byte.
  font[record + 8] = 0;
  font[record + 9] = 3;
  EXPECT_FALSE(Parse(font).IsValid());
  font.push_back('x');
  const IFontData parsed = Parse(font);
  EXPECT_TRUE(parsed.IsValid()) << "the extra byte is inside the data now";
}

TEST(FontInfoTest, TruncatedFilesAreRefusedAtEveryLength)
{
  const std::vector<uint8_t> bold = FontFixtures::Roboto("Bold");
  // Picks the latest of the three tables the parser reads, so cutting at it, or 20 bytes into it,
  // leaves it incomplete.
  const uint32_t lastTable =
      std::max({FontFixtures::TableOffset(bold, "head"), FontFixtures::TableOffset(bold, "hhea"),
                FontFixtures::TableOffset(bold, "name")});
  // 3 and 11 stop inside the 12-byte header, and 12 ends right after it.
  for (size_t length :
       {size_t(3), size_t(11), size_t(12), size_t(200), size_t(lastTable), size_t(lastTable + 20)})
  {
    const std::vector<uint8_t> cut(bold.begin(), bold.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(Parse(cut).IsValid()) << length << " bytes";
  }
}

// Thousands of mutations of a real font: truncations and random values at the offsets and
// counts the parser follows. Run under the address sanitizer, any read outside the bytes fails.
TEST(FontInfoTest, MutatedFontsNeverReadOutsideTheirBytes)
{
  const std::vector<uint8_t> bold = FontFixtures::Roboto("Bold");
  const std::vector<uint8_t> ttc = FontFixtures::Collection({FontFixtures::Roboto("Regular"), bold});
  const uint32_t name = FontFixtures::TableOffset(bold, "name");
  // A fixed seed makes every run apply the same mutations.
  std::mt19937 random(20261213);
  int valid = 0;
  for (int i = 0; i < 4000; ++i)
  {
    // Every fourth case mutates the two-face collection.
    const std::vector<uint8_t>& source = (i % 4 == 3) ? ttc : bold;
    // Mostly the header, the directory and the name table: where the parser looks.
    const size_t hot = (i % 2) ? 12 + 16 * 24 : name + 512;
    std::vector<uint8_t> font(
        source.begin(), source.begin() + static_cast<std::ptrdiff_t>(
                                             random() % 5 == 0 ? random() % source.size() : source.size()));
    const int edits = 1 + static_cast<int>(random() % 6);
    // The empty check also keeps the modulo below from dividing by zero.
    for (int e = 0; e < edits && !font.empty(); ++e)
    {
      // One edit in three lands anywhere, and the rest land inside the hot range.
      const size_t at = (random() % 3 == 0) ? random() % font.size() : random() % std::min(hot, font.size());
      const uint32_t pick = random() % 4;
      // 0xFF and 0x00 give extreme counts and offsets, and the remaining picks are random.
      const uint8_t value = pick == 0 ? 0xFF : pick == 1 ? 0x00 : static_cast<uint8_t>(random());
      font[at] = value;
    }
    // Faces 0, 1 and 2 are all tried, so both real collection faces and out-of-range indices are
    // parsed.
    const IFontData parsed(font.data(), static_cast<int>(font.size()), static_cast<int>(random() % 3));
    valid += parsed.IsValid();
    // The result is unused, because only the bounds of the call's reads are under test.
    PlatformFont::GetFaceIdx(font.data(), static_cast<int>(font.size()), "Bold");
  }
  // Small edits leave many files usable; the rest were refused without a fault.
  EXPECT_GT(valid, 0);
  EXPECT_LT(valid, 4000);
}

class FontLoadTest : public ::testing::Test
{
protected:
  RecordingDelegate mDelegate;
};

TEST_F(FontLoadTest, LoadsFromFileMemoryAndFamily)
{
  HeadlessGraphics g(mDelegate, 60, 40);
  // The loads below need a working context, so the test stops if there is none.
  ASSERT_TRUE(g.GetContext().IsValid());
  EXPECT_TRUE(g.LoadFont("file", FontFixtures::RobotoPath("Regular").c_str()));
  std::vector<uint8_t> bold = FontFixtures::Roboto("Bold");
  EXPECT_TRUE(g.LoadFont("memory", bold.data(), static_cast<int>(bold.size())));
  // Family and style are resolved to an installed file, as the descriptor checks below show.
  EXPECT_TRUE(g.LoadFont("family", "Roboto", ETextStyle::Bold));
  EXPECT_TRUE(g.LoadFont("italic", "Roboto", ETextStyle::Italic));

  LinuxFontDescriptor descriptor;
  ASSERT_TRUE(LinuxFont::FindDescriptor("family", descriptor));
  EXPECT_STREQ(descriptor.mStyle.Get(), "Bold");
  EXPECT_NE(std::string(descriptor.mPath.Get()).find("Roboto"), std::string::npos);
  EXPECT_GT(descriptor.mEMRatio, 0.5);
  ASSERT_TRUE(LinuxFont::FindDescriptor("italic", descriptor));
  EXPECT_STREQ(descriptor.mStyle.Get(), "Italic");
  ASSERT_TRUE(LinuxFont::FindDescriptor("memory", descriptor));
  EXPECT_STREQ(descriptor.mPath.Get(), "");
  EXPECT_STREQ(descriptor.mFamily.Get(), "Roboto");

  // Each failure is false and caches nothing.
  const int fonts = IGraphicsNanoVG::FontCacheCount();
  const int descriptors = LinuxFont::DescriptorCacheCount();
  EXPECT_FALSE(g.LoadFont("missing", "no-such-font.ttf"));
  EXPECT_FALSE(g.LoadFont("no family", "No Such Family Anywhere", ETextStyle::Normal));
  std::vector<uint8_t> junk(100, 7);
  EXPECT_FALSE(g.LoadFont("junk", junk.data(), static_cast<int>(junk.size())));
  // Size 0 with a valid pointer is refused like the junk bytes.
  EXPECT_FALSE(g.LoadFont("empty", junk.data(), 0));
  EXPECT_EQ(IGraphicsNanoVG::FontCacheCount(), fonts);
  EXPECT_EQ(LinuxFont::DescriptorCacheCount(), descriptors);
  // The failed junk load left no descriptor behind.
  EXPECT_FALSE(LinuxFont::FindDescriptor("junk", descriptor));
}

TEST_F(FontLoadTest, CollectionFaceByStyleAndAMissingStyleFails)
{
  HeadlessGraphics g(mDelegate, 60, 40);
  const ScratchFolder folder;
  const std::string path = folder.PathOf("roboto.ttc");
  // In the written collection, Regular is face 0 and Bold is face 1.
  FontFixtures::WriteFile(
      path, FontFixtures::Collection({FontFixtures::Roboto("Regular"), FontFixtures::Roboto("Bold")}));
  EXPECT_TRUE(g.LoadAPIFont("ttc-bold", LinuxFont::FromFile(path.c_str(), "Bold")));
  // No face has the style Italic, so the whole load fails.
  EXPECT_FALSE(g.LoadAPIFont("ttc-italic", LinuxFont::FromFile(path.c_str(), "Italic")));
  EXPECT_EQ(LinuxFont::FromFile(path.c_str(), "Bold")->GetFontData()->GetFaceIdx(), 1);
}

TEST_F(FontLoadTest, SameFontIDTwiceAddsNothing)
{
  HeadlessGraphics g(mDelegate, 60, 40);
  ASSERT_TRUE(g.LoadFont("twice", FontFixtures::RobotoPath("Regular").c_str()));
  // The second load under the same ID must leave both counts as they were after the first.
  const int fonts = IGraphicsNanoVG::FontCacheCount();
  const int descriptors = LinuxFont::DescriptorCacheCount();
  ASSERT_TRUE(g.LoadFont("twice", FontFixtures::RobotoPath("Regular").c_str()));
  EXPECT_EQ(IGraphicsNanoVG::FontCacheCount(), fonts);
  EXPECT_EQ(LinuxFont::DescriptorCacheCount(), descriptors);
}

// The second editor reuses the first one's decoded font; the last one to close frees it.
TEST_F(FontLoadTest, TwoContextsShareOneFontDecode)
{
  // No editor is alive at the start, so the user count begins at zero.
  ASSERT_EQ(IGraphicsNanoVG::FontCacheUsers(), 0);
  auto first = std::make_unique<HeadlessGraphics>(mDelegate, 60, 40);
  auto second = std::make_unique<HeadlessGraphics>(mDelegate, 60, 40);
  // Each live HeadlessGraphics counts as one user of the shared font cache.
  EXPECT_EQ(IGraphicsNanoVG::FontCacheUsers(), 2);
  // Each editor has its own context, which must be current before it loads or draws.
  first->GetContext().MakeCurrent();
  ASSERT_TRUE(first->LoadFont("shared", FontFixtures::RobotoPath("Bold").c_str()));
  second->GetContext().MakeCurrent();
  ASSERT_TRUE(second->LoadFont("shared", FontFixtures::RobotoPath("Bold").c_str()));
  // Both loads of the same file share one cached font and one descriptor.
  EXPECT_EQ(IGraphicsNanoVG::FontCacheCount(), 1);
  EXPECT_EQ(LinuxFont::DescriptorCacheCount(), 1);

  first.reset();
  // The second editor still uses the font, so closing the first frees nothing.
  EXPECT_EQ(IGraphicsNanoVG::FontCacheCount(), 1);
  // The survivor still draws with the shared bytes.
  second->GetContext().MakeCurrent();
  second->BeginFrame();
  second->PathTransformReset(true);
  second->FillRect(COLOR_WHITE, second->GetBounds());
  // Draws a 30-unit black H on the white 60 x 40 frame.
  second->DrawText(IText(30.f, COLOR_BLACK, "shared"), "H", second->GetBounds());
  second->EndFrame();
  int ink = 0;
  const std::vector<uint8_t> pixels = second->GetContext().ReadPixels();
  // Steps over 4-byte pixels, counting one as ink when its first byte is below 128 against the
  // white background.
  for (size_t i = 0; i < pixels.size(); i += 4)
    ink += pixels[i] < 128;
  EXPECT_GT(ink, 40) << "the H is drawn";

  // Destroying the last user empties both caches.
  second.reset();
  EXPECT_EQ(IGraphicsNanoVG::FontCacheUsers(), 0);
  EXPECT_EQ(IGraphicsNanoVG::FontCacheCount(), 0);
  EXPECT_EQ(LinuxFont::DescriptorCacheCount(), 0);
}

} // namespace
} // namespace iplug::igraphics::test
