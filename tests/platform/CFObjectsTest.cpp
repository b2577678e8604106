// Reference counting and ownership of the CoreFoundation value and collection types.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace
{

// Returns a new string holding one reference, which the caller owns.
CFStringRef MakeString(const char* text)
{
  return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Callbacks that count their calls, for plain int pointers.
struct CallCounts
{
  int retain = 0;
  int release = 0;
  int equal = 0;
  int description = 0;
};
// Shared by all four callbacks. The array test resets it first, so calls from earlier tests are
// not counted.
CallCounts gCounts;

// Only counts and changes no ownership: the ints live on the test's stack, so retain returns the
// pointer unchanged and release frees nothing.
const void* CountRetain(CFAllocatorRef, const void* value)
{
  ++gCounts.retain;
  return value;
}
void CountRelease(CFAllocatorRef, const void*)
{
  ++gCounts.release;
}
// Compares the ints pointed to, so arrays of distinct pointers to equal values compare equal.
Boolean CountEqual(const void* a, const void* b)
{
  ++gCounts.equal;
  return *static_cast<const int*>(a) == *static_cast<const int*>(b);
}
CFStringRef CountDescription(const void* value)
{
  ++gCounts.description;
  return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("#%d"), *static_cast<const int*>(value));
}
// Field order is version, retain, release, copy description, equal.
const CFArrayCallBacks COUNTING_CALLBACKS = {0, CountRetain, CountRelease, CountDescription, CountEqual};

TEST(CFObjects, RetainAndReleaseBalanceAndFree)
{
  CFStringRef string = MakeString("held");
  // A new string starts at 1. CFRetain returns its argument, so calls can be chained.
  EXPECT_EQ(CFGetRetainCount(string), 1);
  EXPECT_EQ(CFRetain(string), string);
  EXPECT_EQ(CFGetRetainCount(string), 2);
  CFRelease(string);
  EXPECT_EQ(CFGetRetainCount(string), 1);
  CFRelease(string); // freed: the address sanitizer reports a leak or a second free
  // Both calls accept null and do nothing with it.
  CFRetain(nullptr);
  CFRelease(nullptr);
}

TEST(CFObjects, RetainCountsStayExactAcrossThreads)
{
  CFStringRef shared = MakeString("shared");
  // Each of the three threads runs 20000 retain-release pairs on one object. Any lost update would
  // leave the final count away from 1.
  auto churn = [shared]
  {
    for (int i = 0; i < 20000; ++i)
    {
      CFRetain(shared);
      CFRelease(shared);
    }
  };
  std::thread a(churn);
  std::thread b(churn);
  churn();
  a.join();
  b.join();
  EXPECT_EQ(CFGetRetainCount(shared), 1);
  CFRelease(shared);
}

TEST(CFObjects, ConstantsAreImmortalAndUnique)
{
  // The same literal yields the same object. Releasing a constant does not free it, so its length
  // can still be read after two releases.
  CFStringRef a = CFSTR("constant");
  EXPECT_EQ(a, CFSTR("constant"));
  CFRelease(a);
  CFRelease(a);
  EXPECT_EQ(CFStringGetLength(a), 8);
  CFRelease(kCFBooleanTrue);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
}

TEST(CFObjects, ArrayCallsEachCallbackExactlyAsOftenAsNeeded)
{
  gCounts = {};
  int values[3] = {1, 2, 3};
  int copies[3] = {1, 2, 3};
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &COUNTING_CALLBACKS);
  for (int& value : values)
    CFArrayAppendValue(array, &value);
  const void* copyPointers[3] = {&copies[0], &copies[1], &copies[2]};
  CFArrayRef other = CFArrayCreate(nullptr, copyPointers, 3, &COUNTING_CALLBACKS);
  // Three appends plus three values copied in at creation make 6 retains.
  EXPECT_EQ(gCounts.retain, 6);

  EXPECT_TRUE(CFEqual(array, other));
  // The counts match, so each of the 3 element pairs is compared once.
  EXPECT_EQ(gCounts.equal, 3);

  CFStringRef description = CFCopyDescription(array);
  // Description is called once per element, and the results are joined as a parenthesised,
  // comma-separated list.
  EXPECT_EQ(gCounts.description, 3);
  char text[64];
  ASSERT_TRUE(CFStringGetCString(description, text, sizeof(text), kCFStringEncodingUTF8));
  EXPECT_STREQ(text, "(#1, #2, #3)");
  CFRelease(description);

  // Removing the middle value releases only that value. The last value moves to index 1, and
  // indexes 2 and -1 are out of range and give null.
  CFArrayRemoveValueAtIndex(array, 1);
  EXPECT_EQ(gCounts.release, 1);
  EXPECT_EQ(CFArrayGetCount(array), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), &values[2]);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
  EXPECT_FALSE(CFEqual(array, other));
  CFRelease(array);
  CFRelease(other);
  // The 6 releases are 1 from the removal, 2 for the values left in array and 3 for other. Retains
  // stay at 6, so comparing and describing took no references.
  EXPECT_EQ(gCounts.release, 6);
  EXPECT_EQ(gCounts.retain, 6);
}

TEST(CFObjects, ArrayWithoutCallbacksStoresPlainPointers)
{
  int value = 7;
  // With null callbacks nothing is retained or released, and null is stored and counted like any
  // other value.
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, nullptr);
  CFArrayAppendValue(array, &value);
  CFArrayAppendValue(array, nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), &value);
  EXPECT_EQ(CFArrayGetCount(array), 2);
  CFRelease(array);
}

TEST(CFObjects, TypeArrayRetainsItsValuesUntilReleased)
{
  CFStringRef string = MakeString("element");
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(array, string);
  CFArrayAppendValue(array, string);
  // One reference comes from creation and one from each append.
  EXPECT_EQ(CFGetRetainCount(string), 3);
  CFRelease(string);
  CFRelease(array); // releases both references: the string is freed with the array
}

TEST(CFObjects, DictionaryFindsKeysBuiltSeparately)
{
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = MakeString("subtype");
  CFStringRef first = MakeString("first");
  // The dictionary retains the key, so the caller can release its own reference at once.
  CFDictionarySetValue(dictionary, key, first);
  CFRelease(key);

  // A separately built string with the same text finds the entry, because keys match by content.
  // Matching is case-sensitive, so "Subtype" misses.
  CFStringRef lookup = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s%s"), "sub", "type");
  EXPECT_EQ(CFDictionaryGetValue(dictionary, lookup), first);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("subtype")), first);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("Subtype")), nullptr);

  CFStringRef second = MakeString("second");
  CFDictionarySetValue(dictionary, lookup, second); // replaces: releases the first value
  EXPECT_EQ(CFGetRetainCount(first), 1);
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
  const void* found = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dictionary, CFSTR("subtype"), &found));
  EXPECT_EQ(found, second);
  // A miss returns false and leaves the out value as it was.
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(dictionary, CFSTR("other"), &found));
  EXPECT_EQ(found, second);

  CFDictionaryRemoveValue(dictionary, lookup);
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 0);
  EXPECT_EQ(CFGetRetainCount(second), 1);
  CFRelease(first);
  CFRelease(second);
  CFRelease(lookup);
  CFRelease(dictionary);
}

TEST(CFObjects, DictionariesCompareByContent)
{
  SInt32 one = 1;
  double oneDouble = 1.0;
  CFNumberRef intNumber = CFNumberCreate(nullptr, kCFNumberSInt32Type, &one);
  CFNumberRef doubleNumber = CFNumberCreate(nullptr, kCFNumberFloat64Type, &oneDouble);
  const void* keys[] = {CFSTR("a"), CFSTR("b")};
  const void* valuesA[] = {intNumber, kCFBooleanTrue};
  const void* valuesB[] = {doubleNumber, kCFBooleanTrue};
  CFDictionaryRef a = CFDictionaryCreate(nullptr, keys, valuesA, 2, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
  CFDictionaryRef b = CFDictionaryCreate(nullptr, keys, valuesB, 2, &kCFTypeDictionaryKeyCallBacks,
                                         &kCFTypeDictionaryValueCallBacks);
  // The int 1 and the double 1.0 compare equal, so the two dictionaries are equal by content.
  EXPECT_TRUE(CFEqual(a, b));
  const void* keysAndValues[2][2];
  // Pair order is not fixed, so the pairs are gathered by key name before checking.
  CFDictionaryGetKeysAndValues(a, keysAndValues[0], keysAndValues[1]);
  std::map<std::string, const void*> seen;
  for (int i = 0; i < 2; ++i)
  {
    char key[8];
    ASSERT_TRUE(
        CFStringGetCString(static_cast<CFStringRef>(keysAndValues[0][i]), key, 8, kCFStringEncodingUTF8));
    seen[key] = keysAndValues[1][i];
  }
  EXPECT_EQ(seen["a"], intNumber);
  EXPECT_EQ(seen["b"], kCFBooleanTrue);
  CFRelease(intNumber);
  CFRelease(doubleNumber);
  CFRelease(a);
  CFRelease(b);
}

TEST(CFObjects, NumbersConvertAndReportLoss)
{
  SInt32 big = 300;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &big);
  SInt8 small = 0;
  // 300 does not fit in SInt8, so the call reports the loss and stores the clamped value 127.
  // Widening to SInt64 or Float32 is exact and returns true.
  EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt8Type, &small));
  EXPECT_EQ(small, 127);
  SInt64 wide = 0;
  EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt64Type, &wide));
  EXPECT_EQ(wide, 300);
  Float32 single = 0;
  EXPECT_TRUE(CFNumberGetValue(number, kCFNumberFloat32Type, &single));
  EXPECT_EQ(single, 300.0f);
  EXPECT_EQ(CFNumberGetType(number), kCFNumberSInt32Type);
  EXPECT_FALSE(CFNumberIsFloatType(number));

  double fraction = 2.75;
  CFNumberRef real = CFNumberCreate(nullptr, kCFNumberFloat64Type, &fraction);
  SInt32 truncated = 0;
  // 2.75 is truncated to 2 and the loss is reported. A null destination also gives false.
  EXPECT_FALSE(CFNumberGetValue(real, kCFNumberSInt32Type, &truncated));
  EXPECT_EQ(truncated, 2);
  EXPECT_FALSE(CFNumberGetValue(real, kCFNumberSInt32Type, nullptr));
  EXPECT_EQ(CFNumberCreate(nullptr, CFNumberType(99), &fraction), nullptr);

  double threeHundred = 300.0;
  CFNumberRef same = CFNumberCreate(nullptr, kCFNumberDoubleType, &threeHundred);
  // Integer 300 and double 300.0 are equal and hash alike, as keys in a hashed collection require.
  EXPECT_TRUE(CFEqual(number, same));
  EXPECT_EQ(CFHash(number), CFHash(same));
  EXPECT_FALSE(CFEqual(number, real));
  CFRelease(number);
  CFRelease(real);
  CFRelease(same);
}

TEST(CFObjects, DataCopiesItsBytes)
{
  UInt8 bytes[] = {1, 2, 3};
  // The bytes are copied at creation, so the later write to bytes[0] does not show in data.
  CFDataRef data = CFDataCreate(nullptr, bytes, 3);
  bytes[0] = 9;
  ASSERT_EQ(CFDataGetLength(data), 3);
  EXPECT_EQ(CFDataGetBytePtr(data)[0], 1);
  // Null bytes are refused for a nonzero length but give empty data for length 0.
  EXPECT_EQ(CFDataCreate(nullptr, nullptr, 4), nullptr);
  CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
  EXPECT_EQ(CFDataGetLength(empty), 0);
  EXPECT_FALSE(CFEqual(data, empty));
  CFRelease(data);
  CFRelease(empty);
}

TEST(CFObjects, TypedCallsRefuseOtherTypes)
{
  const int five = 5;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &five);
  EXPECT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
  // Each cast hands the number to a call meant for another type, and each call returns 0 or null.
  EXPECT_EQ(CFStringGetLength(reinterpret_cast<CFStringRef>(number)), 0);
  EXPECT_EQ(CFArrayGetCount(reinterpret_cast<CFArrayRef>(number)), 0);
  EXPECT_EQ(CFDictionaryGetValue(reinterpret_cast<CFDictionaryRef>(number), CFSTR("a")), nullptr);
  EXPECT_FALSE(CFEqual(number, CFSTR("5")));
  CFRelease(number);
}

TEST(CFObjects, AllocatorAllocatesAndFrees)
{
  void* block = CFAllocatorAllocate(kCFAllocatorDefault, 40, 0);
  ASSERT_NE(block, nullptr);
  // Writing all 40 bytes checks that the block is that large. A request for zero bytes gives null.
  std::memset(block, 0xAB, 40);
  CFAllocatorDeallocate(kCFAllocatorDefault, block);
  EXPECT_EQ(CFAllocatorAllocate(CFAllocatorGetDefault(), 0, 0), nullptr);
}

} // namespace
