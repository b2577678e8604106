// Base scalar types of the platform, LP64 (x86-64 and arm64).
#pragma once

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>
#endif

typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
typedef unsigned int UInt32;
typedef signed int SInt32;
typedef unsigned long long UInt64;
typedef signed long long SInt64;
typedef float Float32;
typedef double Float64;

// One byte, unlike C++ bool; the FALSE and TRUE macros below give 0 and 1.
typedef unsigned char Boolean;
typedef UInt8 Byte;
typedef SInt32 OSStatus;
typedef SInt16 OSErr;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
// Eight bytes on the LP64 targets this header allows, which the static_assert at the end enforces.
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef char* Ptr;
// Two levels of indirection: a Handle points at a Ptr, which points at the bytes.
typedef Ptr* Handle;

// Field order of the little-endian layout.
typedef struct NumVersion
{
  // Read as a little-endian UInt32, majorRev is the most significant byte: bytes 00 80 10 02 in
  // memory give 0x02108000.
  UInt8 nonRelRev;
  UInt8 stage;
  UInt8 minorAndBugRev;
  UInt8 majorRev;
} NumVersion;

enum
{
  noErr = 0
};

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Stops compilation wherever unsigned long is 4 bytes.
static_assert(sizeof(UInt32) == 4 && sizeof(UInt64) == 8 && sizeof(ByteCount) == 8, "LP64 only");
static_assert(sizeof(NumVersion) == 4, "NumVersion is four bytes");
