/*
 * Tests the WDL string, heap buffer, typed buffer and pointer list at their limits. It covers
 * length caps on formatting and copying, out-of-range positions, capacity growth, refused sizes,
 * and whether the list deletes what it holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "WDL_HeapBuf.h"
#include "WDL_PtrList.h"
#include "WDL_String.h"
#include "WDL_TypedBuf.h"

TEST(WDLString, FormattingIsCutAtTheMaximumLength)
{
  WDL_String s;
  // The cap of 5 cuts the formatted text before "-42", and the append's cap of 3 limits only the
  // appended part.
  s.SetFormatted(5, "%s-%d", "abcdef", 42);
  EXPECT_STREQ(s.Get(), "abcde");
  s.AppendFormatted(3, "%d", 123456);
  EXPECT_STREQ(s.Get(), "abcde123");
  s.Set("hello", 2);
  EXPECT_STREQ(s.Get(), "he");
  // A null source leaves an empty string.
  s.Set(nullptr);
  EXPECT_EQ(s.GetLength(), 0);
  const std::string longText(10000, 'x');
  // The result is cut to 256 bytes although the input has 10000.
  s.SetFormatted(256, "%s", longText.c_str());
  EXPECT_EQ(s.GetLength(), 256);
}

// Found by the font fuzz target: a length-bounded Set read the text up to a zero byte past its buffer.
TEST(WDLString, SetWithALengthReadsNoFurther)
{
  const char unterminated[3] = {'a', 'b', 'c'};
  WDL_String text;
  text.Set(unterminated, 3);
  EXPECT_STREQ(text.Get(), "abc");
  text.Append(unterminated, 2);
  EXPECT_STREQ(text.Get(), "abcab");
}

TEST(WDLString, SetLenAndDeleteSubStayInsideTheText)
{
  WDL_String s("abcdef");
  // Asking for a length beyond the text leaves the text as it was.
  s.SetLen(10);
  EXPECT_STREQ(s.Get(), "abcdef");
  // A count past the end deletes only up to the end.
  s.DeleteSub(4, 100);
  EXPECT_STREQ(s.Get(), "abcd");
  // A negative or past-end start changes nothing.
  s.DeleteSub(-1, 2);
  s.DeleteSub(9, 2);
  EXPECT_STREQ(s.Get(), "abcd");
  s.SetLen(1);
  EXPECT_STREQ(s.Get(), "a");
}

TEST(WDLHeapBuf, GrowsByGranularityKeepsContentAndNeverShrinks)
{
  // Capacity is rounded up to a multiple of the granularity 100, so 10 gives 100 and 250 gives
  // 300.
  WDL_HeapBuf buf(100);
  auto* p = static_cast<char*>(buf.Resize(10));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(buf.GetCapacity(), 100);
  for (int i = 0; i < 10; ++i)
    p[i] = static_cast<char>(i);
  p = static_cast<char*>(buf.Resize(250));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(buf.GetCapacity(), 300);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(p[i], i);
  // Shrinking keeps the capacity, so regrowing within it returns the same pointer.
  void* before = buf.Resize(5);
  EXPECT_EQ(buf.GetCapacity(), 300);
  EXPECT_EQ(buf.Resize(300), before) << "regrowing within capacity must not move the data";
  // A negative size returns null and leaves the size at 300.
  EXPECT_EQ(buf.Resize(-1), nullptr);
  EXPECT_EQ(buf.GetSize(), 300);
}

TEST(WDLTypedBuf, AddResizeAndCopy)
{
  WDL_TypedBuf<double> buf;
  for (int i = 0; i < 1000; ++i)
    ASSERT_NE(buf.Add(i * 0.5), nullptr);
  ASSERT_EQ(buf.GetSize(), 1000);
  EXPECT_DOUBLE_EQ(buf.Get()[999], 499.5);
  // A refused resize leaves the size at 1000.
  EXPECT_EQ(buf.Resize(0x7fffffff), nullptr) << "an impossible size is refused";
  EXPECT_EQ(buf.GetSize(), 1000);
  EXPECT_EQ(buf.Resize(-3), nullptr);
  // The copy has its own storage, so a write to the source does not show in it.
  WDL_TypedBuf<double> copy = buf;
  buf.Get()[0] = 7.0;
  EXPECT_DOUBLE_EQ(copy.Get()[0], 0.0);
  EXPECT_EQ(copy.GetSize(), 1000);
}

namespace
{
// Counts destructor runs through the shared int, showing when the list deletes an element.
struct Counted
{
  explicit Counted(int* deaths) : mDeaths(deaths) {}
  ~Counted() { ++*mDeaths; }
  int* mDeaths;
};
} // namespace

TEST(WDLPtrList, OwnsOnlyWhenTold)
{
  int deaths = 0;
  WDL_PtrList<Counted> list;
  Counted kept(&deaths);
  list.Add(&kept);
  // Empty without the flag drops the pointers but deletes nothing, so the stack object is never
  // destroyed.
  list.Empty();
  EXPECT_EQ(deaths, 0);

  auto* a = list.Add(new Counted(&deaths));
  auto* b = list.Insert(0, new Counted(&deaths));
  // An index past the end appends, leaving three items: b, a, then this one.
  list.Insert(99, new Counted(&deaths));
  EXPECT_EQ(list.Get(0), b);
  EXPECT_EQ(list.Get(1), a);
  EXPECT_EQ(list.Get(3), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.Find(a), 1);
  list.DeletePtr(a, true);
  EXPECT_EQ(deaths, 1);
  // Index 7 is out of range, so nothing is removed and the size stays 2.
  list.Delete(7, true);
  EXPECT_EQ(list.GetSize(), 2);
  // Empty(true) deletes both remaining objects, bringing the count to 3.
  list.Empty(true);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(list.GetSize(), 0);
}
