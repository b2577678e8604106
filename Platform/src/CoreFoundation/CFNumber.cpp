/*
 * Implements CFNumber and CFBoolean. A number keeps its creation type and either an int64_t or a
 * double, chosen by that type's kind. GetValue converts to the requested type, saturating integers
 * and narrowing floats, and reports whether the conversion was exact. Equality and hashing compare
 * values across kinds, so an integer and a float holding the same value are equal and hash alike.
 * The two booleans are immortal statics exposed as kCFBooleanTrue and kCFBooleanFalse.
 */
#include "CFObject.h"

#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

namespace
{

enum class EKind
{
  kInvalid,
  kSigned,
  kFloat
};

struct TypeInfo
{
  EKind kind;
  size_t size;
};

// Long, CFIndex, NSInteger and CGFloat map to 8 bytes here; an unknown type gives kInvalid, which
// both creation and reading refuse.
TypeInfo InfoOf(CFNumberType type)
{
  switch (type)
  {
  case kCFNumberSInt8Type:
  case kCFNumberCharType:
    return {EKind::kSigned, 1};
  case kCFNumberSInt16Type:
  case kCFNumberShortType:
    return {EKind::kSigned, 2};
  case kCFNumberSInt32Type:
  case kCFNumberIntType:
    return {EKind::kSigned, 4};
  case kCFNumberSInt64Type:
  case kCFNumberLongType:
  case kCFNumberLongLongType:
  case kCFNumberCFIndexType:
  case kCFNumberNSIntegerType:
    return {EKind::kSigned, 8};
  case kCFNumberFloat32Type:
  case kCFNumberFloatType:
    return {EKind::kFloat, 4};
  case kCFNumberFloat64Type:
  case kCFNumberDoubleType:
  case kCFNumberCGFloatType:
    return {EKind::kFloat, 8};
  default:
    return {EKind::kInvalid, 0};
  }
}

// size is 1, 2, 4 or 8, as InfoOf returns; 8 falls through to the default case.
int64_t ReadSigned(const void* valuePtr, size_t size)
{
  switch (size)
  {
  case 1:
    return *static_cast<const int8_t*>(valuePtr);
  case 2:
    return *static_cast<const int16_t*>(valuePtr);
  case 4:
    return *static_cast<const int32_t*>(valuePtr);
  default:
    return *static_cast<const int64_t*>(valuePtr);
  }
}

// Writes value into a signed integer of size bytes, saturating; false when it did not fit.
bool WriteSigned(int64_t value, size_t size, void* valuePtr)
{
  const int bits = static_cast<int>(size * 8);
  // For size 1, bits is 8, so max is 127 and min is -128; writing 300 stores 127 and returns
  // false. The 64-bit case is separate because shifting 1 left by 63 overflows int64_t.
  const int64_t max = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t{1} << (bits - 1)) - 1;
  const int64_t min = -max - 1;
  const int64_t clamped = value < min ? min : value > max ? max : value;
  switch (size)
  {
  case 1:
    *static_cast<int8_t*>(valuePtr) = static_cast<int8_t>(clamped);
    break;
  case 2:
    *static_cast<int16_t*>(valuePtr) = static_cast<int16_t>(clamped);
    break;
  case 4:
    *static_cast<int32_t*>(valuePtr) = static_cast<int32_t>(clamped);
    break;
  default:
    *static_cast<int64_t*>(valuePtr) = clamped;
  }
  return clamped == value;
}

bool FitsSigned(double value)
{
  // Accepts the range from -2^63 up to but not including 2^63; both bounds are exact doubles, and
  // 2^63 itself does not fit in int64_t.
  return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

// Truncates towards zero and saturates; NaN gives 0.
int64_t FloatToSigned(double value)
{
  if (std::isnan(value))
    return 0;
  if (!FitsSigned(value))
    return value > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  // The cast truncates, so -2.7 gives -2.
  return static_cast<int64_t>(value);
}

} // namespace

struct __CFNumber final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDNumber;

  __CFNumber(CFNumberType type, int64_t value) : Object(TYPE_ID), mType(type), mFloat(false), mInteger(value)
  {
  }
  __CFNumber(CFNumberType type, double value) : Object(TYPE_ID), mType(type), mFloat(true), mDouble(value) {}

  CFNumberType Type() const { return mType; }
  bool IsFloat() const { return mFloat; }

  bool GetValue(CFNumberType type, void* valuePtr) const
  {
    const TypeInfo info = InfoOf(type);
    if (info.kind == EKind::kSigned)
    {
      // For example, 2.5 read as SInt32 stores 2 but returns false; 1e20 saturates to INT64_MAX,
      // is clamped again to INT32_MAX, and returns false.
      const int64_t integer = mFloat ? FloatToSigned(mDouble) : mInteger;
      const bool exact = !mFloat || static_cast<double>(integer) == mDouble;
      return WriteSigned(integer, info.size, valuePtr) && exact;
    }
    const double value = mFloat ? mDouble : static_cast<double>(mInteger);
    if (info.size == 4)
    {
      const auto narrow = static_cast<float>(value);
      std::memcpy(valuePtr, &narrow, sizeof(narrow));
      // NaN never compares equal to itself, so it is counted as exact explicitly.
      return static_cast<double>(narrow) == value || std::isnan(value);
    }
    std::memcpy(valuePtr, &value, sizeof(value));
    // A stored double converts exactly; an integer is exact only if it survives the round trip, so
    // 2^53+1 becomes 2^53 and returns false.
    return mFloat || (FitsSigned(value) && static_cast<int64_t>(value) == mInteger);
  }

  bool Equals(const Object& other) const override
  {
    auto& number = static_cast<const __CFNumber&>(other);
    if (!mFloat && !number.mFloat)
      return mInteger == number.mInteger;
    // When either side is a float, both compare as doubles, so 3 equals 3.0.
    return AsDouble() == number.AsDouble();
  }

  // Equal numbers hash equally whatever their types: integral values hash as integers.
  CFHashCode Hash() const override
  {
    const double value = AsDouble();
    // The FitsSigned check keeps the cast defined; 1e300 is integral but too large, so it hashes
    // as a double.
    if (std::trunc(value) == value && FitsSigned(value))
      return std::hash<int64_t>{}(static_cast<int64_t>(value));
    return std::hash<double>{}(value);
  }

  std::string Description() const override
  {
    char text[64];
    // %.17g prints enough digits to tell any two doubles apart.
    if (mFloat)
      std::snprintf(text, sizeof(text), "%.17g", mDouble);
    else
      std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(mInteger));
    return text;
  }

private:
  double AsDouble() const { return mFloat ? mDouble : static_cast<double>(mInteger); }

  const CFNumberType mType;
  const bool mFloat;
  // mFloat names the active member, and each constructor sets exactly one.
  union
  {
    int64_t mInteger;
    double mDouble;
  };
};

struct __CFBoolean final : cf::Object
{
  static constexpr CFTypeID TYPE_ID = cf::kTypeIDBoolean;
  // Immortal, so retain and release never try to free the statics; constexpr allows constinit
  // initialisation.
  constexpr explicit __CFBoolean(bool value) : Object(TYPE_ID, true), mValue(value) {}
  bool Value() const { return mValue; }
  std::string Description() const override { return mValue ? "true" : "false"; }

private:
  const bool mValue;
};

namespace
{
constinit __CFBoolean gTrue(true);
constinit __CFBoolean gFalse(false);
} // namespace

const CFBooleanRef kCFBooleanTrue = &gTrue;
const CFBooleanRef kCFBooleanFalse = &gFalse;

CFTypeID CFNumberGetTypeID(void)
{
  return cf::kTypeIDNumber;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
  const TypeInfo info = InfoOf(theType);
  if (!valuePtr || info.kind == EKind::kInvalid)
    return nullptr;
  if (info.kind == EKind::kSigned)
    return new __CFNumber(theType, ReadSigned(valuePtr, info.size));
  if (info.size == 4)
    return new __CFNumber(theType, static_cast<double>(*static_cast<const float*>(valuePtr)));
  return new __CFNumber(theType, *static_cast<const double*>(valuePtr));
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
  auto* object = cf::As<__CFNumber>(number);
  // A null or non-number reference gives the zero CFNumberType value.
  return object ? object->Type() : CFNumberType{};
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
  auto* object = cf::As<__CFNumber>(number);
  return object && object->IsFloat();
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
  auto* object = cf::As<__CFNumber>(number);
  if (!object || !valuePtr || InfoOf(theType).kind == EKind::kInvalid)
    return false;
  return object->GetValue(theType, valuePtr);
}

CFTypeID CFBooleanGetTypeID(void)
{
  return cf::kTypeIDBoolean;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
  auto* object = cf::As<__CFBoolean>(boolean);
  return object && object->Value();
}
