// XML property lists, read and written with libxml2.
#include "CFArrayObject.h"
#include "CFDictionaryObject.h"
#include "CFErrorObject.h"
#include "CFStringObject.h"
#include "TextEncoding.h"

#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFPropertyList.h>

#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Depth 0 is the root value, and each dictionary or array level adds one, so 129 levels are
// accepted before the refusal.
constexpr int MAX_DEPTH = 128; // deeper nesting is refused rather than risking the stack

// libxml2 must be initialised once before threads use it.
void InitialiseLibxml()
{
  // A function-local static is initialised only once, even when threads race here, so
  // xmlInitParser runs once before the first parse or write.
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
}

const char* Chars(const xmlChar* text)
{
  return reinterpret_cast<const char*>(text);
}

const xmlChar* XmlChars(const char* text)
{
  return reinterpret_cast<const xmlChar*>(text);
}

// Base64 -------------------------------------------------------------------------------------------

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The NUL character is tested separately because strchr would find the string's terminator and
// return index 64.
int Base64Value(char c)
{
  const char* found = c ? std::strchr(BASE64, c) : nullptr;
  return found ? static_cast<int>(found - BASE64) : -1;
}

// Whitespace is skipped; anything else outside the alphabet, or a bad length, is refused.
bool DecodeBase64(std::string_view text, std::vector<UInt8>& out)
{
  // bits collects 6 bits per character, and a byte is emitted whenever 8 are pending; after a
  // group, bitCount is 0 for four characters, 4 for two and 2 for three.
  unsigned bits = 0;
  int bitCount = 0;
  int padding = 0;
  for (char c : text)
  {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
      continue;
    if (c == '=')
    {
      ++padding;
      continue;
    }
    const int value = Base64Value(c);
    // A character after an '=' is refused, so padding can only end the text.
    if (value < 0 || padding > 0)
      return false;
    bits = (bits << 6) | static_cast<unsigned>(value);
    bitCount += 6;
    if (bitCount >= 8)
    {
      bitCount -= 8;
      out.push_back(static_cast<UInt8>(bits >> bitCount));
    }
  }
  // Leftover bits must be padding zeros of a final group of 2 or 3 characters.
  const bool tailOk =
      bitCount == 0 || ((bitCount == 2 || bitCount == 4) && (bits & ((1u << bitCount) - 1)) == 0);
  // At most two '=' are accepted; a single leftover character, which leaves 6 bits, fails the tail
  // check.
  return tailOk && padding <= 2;
}

// Each group of up to three bytes becomes four characters; a final group of one byte ends in '=='
// and one of two bytes in '=', so 4 bytes give 8 characters ending '=='.
std::string EncodeBase64(const UInt8* bytes, size_t length)
{
  std::string text;
  for (size_t i = 0; i < length; i += 3)
  {
    // Bytes past the end count as zero, so the last character written carries the zero low bits
    // that DecodeBase64 requires.
    const unsigned chunk = unsigned(bytes[i]) << 16 | (i + 1 < length ? unsigned(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < length ? unsigned(bytes[i + 2]) : 0);
    text += BASE64[(chunk >> 18) & 63];
    text += BASE64[(chunk >> 12) & 63];
    text += i + 1 < length ? BASE64[(chunk >> 6) & 63] : '=';
    text += i + 2 < length ? BASE64[chunk & 63] : '=';
  }
  return text;
}

// Reading ------------------------------------------------------------------------------------------

class PlistReader
{
public:
  // A new object, or null with the reason in Error().
  CFPropertyListRef Read(xmlDocPtr document);
  const std::string& Error() const { return mError; }

private:
  CFPropertyListRef ReadValue(xmlNodePtr node, int depth);
  CFPropertyListRef ReadDictionary(xmlNodePtr node, int depth);
  CFPropertyListRef ReadArray(xmlNodePtr node, int depth);
  CFPropertyListRef ReadString(xmlNodePtr node);
  CFPropertyListRef ReadInteger(xmlNodePtr node);
  CFPropertyListRef ReadReal(xmlNodePtr node);
  CFPropertyListRef ReadData(xmlNodePtr node);
  CFPropertyListRef ReadBoolean(xmlNodePtr node, bool value);
  CFPropertyListRef Fail(xmlNodePtr node, const std::string& reason);

  static xmlNodePtr NextElement(xmlNodePtr node);
  static bool HasElementChild(xmlNodePtr node);
  static std::string Text(xmlNodePtr node);

  std::string mError;
};

// "<name>", built by appending only: GCC 12 at -O3 takes an insertion at the front of a temporary
// string for a copy between overlapping buffers and warns (-Wrestrict) where nothing overlaps.
std::string Element(std::string_view name)
{
  std::string text = "<";
  text.append(name).append(">");
  return text;
}

// Skips text, comment and other non-element nodes, so whitespace and comments between elements are
// ignored.
xmlNodePtr PlistReader::NextElement(xmlNodePtr node)
{
  while (node && node->type != XML_ELEMENT_NODE)
    node = node->next;
  return node;
}

bool PlistReader::HasElementChild(xmlNodePtr node)
{
  return NextElement(node->children) != nullptr;
}

std::string PlistReader::Text(xmlNodePtr node)
{
  // xmlNodeGetContent joins the text of the node and all its descendants into a buffer the caller
  // frees; a null result reads as empty text.
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? Chars(content) : "";
  xmlFree(content);
  return text;
}

CFPropertyListRef PlistReader::Fail(xmlNodePtr node, const std::string& reason)
{
  // Only the first reason is kept, with the node's line, so a later Fail cannot replace it.
  if (mError.empty())
    mError = node ? reason + " (line " + std::to_string(xmlGetLineNo(node)) + ")" : reason;
  return nullptr;
}

CFPropertyListRef PlistReader::Read(xmlDocPtr document)
{
  // Entities could pull in other files or expand without bound; property lists never need them.
  if (document->intSubset && document->intSubset->entities)
    return Fail(nullptr, "entity declarations are not allowed");
  xmlNodePtr root = xmlDocGetRootElement(document);
  if (!root)
    return Fail(nullptr, "the document is empty");
  // A document whose root is not <plist> is read as a single bare value.
  if (xmlStrcmp(root->name, XmlChars("plist")) != 0)
    return ReadValue(root, 0);
  xmlNodePtr value = NextElement(root->children);
  // Exactly one element child is required, and text or comments around it are skipped.
  if (!value || NextElement(value->next))
    return Fail(root, "a plist element must hold exactly one value");
  return ReadValue(value, 0);
}

CFPropertyListRef PlistReader::ReadValue(xmlNodePtr node, int depth)
{
  if (depth > MAX_DEPTH)
    return Fail(node, "the property list is nested too deeply");
  const std::string_view name = Chars(node->name);
  if (name == "dict")
    return ReadDictionary(node, depth);
  if (name == "array")
    return ReadArray(node, depth);
  // Only dict and array may nest elements; every other element, including an unknown one, is
  // refused here if it holds an element.
  if (HasElementChild(node))
    return Fail(node, Element(name) + " must not contain elements");
  if (name == "string")
    return ReadString(node);
  if (name == "integer")
    return ReadInteger(node);
  if (name == "real")
    return ReadReal(node);
  if (name == "data")
    return ReadData(node);
  if (name == "true" || name == "false")
    return ReadBoolean(node, name == "true");
  return Fail(node, std::string("unsupported element ").append(Element(name)));
}

CFPropertyListRef PlistReader::ReadDictionary(xmlNodePtr node, int depth)
{
  CFMutableDictionaryRef dictionary =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // The body sets key to its value, so the loop step moves on to the element after the value,
  // which is the next key.
  for (xmlNodePtr key = NextElement(node->children); key; key = NextElement(key->next))
  {
    xmlNodePtr value = NextElement(key->next);
    // An element that is not <key>, or that holds elements, or that has no value after it, ends
    // the read and frees the dictionary built so far.
    if (xmlStrcmp(key->name, XmlChars("key")) != 0 || HasElementChild(key) || !value)
    {
      CFRelease(dictionary);
      return Fail(key, "a dictionary must hold <key> and value pairs");
    }
    CFPropertyListRef object = ReadValue(value, depth + 1);
    if (!object)
    {
      CFRelease(dictionary);
      return nullptr;
    }
    // A repeated key replaces the earlier value; the dictionary's callbacks retain both key and
    // value, so the local references are dropped.
    CFStringRef keyString = cf::MakeString(Text(key));
    CFDictionarySetValue(dictionary, keyString, object);
    CFRelease(keyString);
    CFRelease(object);
    key = value;
  }
  return dictionary;
}

CFPropertyListRef PlistReader::ReadArray(xmlNodePtr node, int depth)
{
  // Children are read in order, and the first failure releases the partial array and returns null
  // with the error already recorded.
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  for (xmlNodePtr child = NextElement(node->children); child; child = NextElement(child->next))
  {
    CFPropertyListRef object = ReadValue(child, depth + 1);
    if (!object)
    {
      CFRelease(array);
      return nullptr;
    }
    CFArrayAppendValue(array, object);
    CFRelease(object);
  }
  return array;
}

CFPropertyListRef PlistReader::ReadString(xmlNodePtr node)
{
  return cf::MakeString(Text(node)); // libxml2 hands out valid UTF-8
}

CFPropertyListRef PlistReader::ReadInteger(xmlNodePtr node)
{
  const std::string text = Text(node);
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
    ++start;
  char* end = nullptr;
  errno = 0;
  // A 0x or 0X prefix selects base 16, and strtoll skips that prefix itself in base 16, so " 0x1F
  // " reads as 31.
  const bool hex = std::strncmp(start, "0x", 2) == 0 || std::strncmp(start, "0X", 2) == 0;
  const long long value = std::strtoll(start, &end, hex ? 16 : 10);
  while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
    ++end;
  // The text is refused when no digits were read, when anything but whitespace follows them, or
  // when the value lies outside long long; errno was cleared so that ERANGE can be seen.
  if (end == start || !end || *end != '\0' || errno == ERANGE)
    return Fail(node, "<integer> holds \"" + text + "\"");
  const SInt64 integer = value;
  return CFNumberCreate(nullptr, kCFNumberSInt64Type, &integer);
}

CFPropertyListRef PlistReader::ReadReal(xmlNodePtr node)
{
  // from_chars ignores the locale, so a host that sets one cannot change how numbers read.
  const std::string text = Text(node);
  std::string_view digits = text;
  while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.front())))
    digits.remove_prefix(1);
  while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.back())))
    digits.remove_suffix(1);
  // from_chars rejects a leading '+', so it is stripped first; this is how the writer's
  // "+infinity" reads back, since from_chars accepts inf, infinity and nan.
  if (digits.starts_with('+'))
    digits.remove_prefix(1);
  double value = 0;
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Empty text, trailing characters, or a value outside double's range such as 1e999 are all
  // refused.
  if (digits.empty() || status != std::errc() || end != digits.data() + digits.size())
    return Fail(node, "<real> holds \"" + text + "\"");
  return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
}

CFPropertyListRef PlistReader::ReadData(xmlNodePtr node)
{
  std::vector<UInt8> bytes;
  if (!DecodeBase64(Text(node), bytes))
    return Fail(node, "<data> is not base64");
  // An empty <data> decodes to zero bytes and gives empty data.
  return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

CFPropertyListRef PlistReader::ReadBoolean(xmlNodePtr node, bool value)
{
  // Any content is refused, whitespace included, since Text returns it unchanged; the immortal
  // booleans need no release by the caller.
  if (!Text(node).empty())
    return Fail(node, "a boolean element must be empty");
  return value ? kCFBooleanTrue : kCFBooleanFalse;
}

// Writing ------------------------------------------------------------------------------------------

class PlistWriter
{
public:
  PlistWriter();
  ~PlistWriter();
  PlistWriter(const PlistWriter&) = delete;
  PlistWriter& operator=(const PlistWriter&) = delete;

  // The document text, or false with the reason in Error().
  bool Write(CFPropertyListRef root, std::string& document);
  const std::string& Error() const { return mError; }

private:
  bool WriteValue(CFPropertyListRef value, int depth);
  bool WriteDictionary(const __CFDictionary& dictionary, int depth);
  bool WriteArray(const __CFArray& array, int depth);
  bool WriteNumber(CFNumberRef number);
  bool WriteElement(const char* name, const std::string& text);
  bool Fail(const std::string& reason);

  xmlBufferPtr mBuffer;
  xmlTextWriterPtr mWriter;
  std::string mError;
};

// If the buffer cannot be created, no text writer is created either, and Write then reports out of
// memory.
PlistWriter::PlistWriter()
    : mBuffer(xmlBufferCreate()), mWriter(mBuffer ? xmlNewTextWriterMemory(mBuffer, 0) : nullptr)
{
}

// The text writer is freed before the buffer it writes into.
PlistWriter::~PlistWriter()
{
  if (mWriter)
    xmlFreeTextWriter(mWriter);
  if (mBuffer)
    xmlBufferFree(mBuffer);
}

bool PlistWriter::Fail(const std::string& reason)
{
  if (mError.empty())
    mError = reason;
  return false;
}

bool PlistWriter::Write(CFPropertyListRef root, std::string& document)
{
  if (!mWriter)
    return Fail("out of memory");
  // The && chain stops at the first failing step; EndDocument closes <plist> and any element still
  // open, and nested elements are indented one tab deeper per level.
  const bool ok = xmlTextWriterSetIndent(mWriter, 1) >= 0 &&
                  xmlTextWriterSetIndentString(mWriter, XmlChars("\t")) >= 0 &&
                  xmlTextWriterStartDocument(mWriter, "1.0", "UTF-8", nullptr) >= 0 &&
                  xmlTextWriterStartElement(mWriter, XmlChars("plist")) >= 0 &&
                  xmlTextWriterWriteAttribute(mWriter, XmlChars("version"), XmlChars("1.0")) >= 0 &&
                  WriteValue(root, 0) && xmlTextWriterEndDocument(mWriter) >= 0;
  // Fail keeps any earlier, more specific reason from WriteValue, so this generic reason appears
  // only when a libxml2 call failed.
  if (!ok)
    return Fail("the property list could not be written");
  // Flushing moves text still held by the writer into mBuffer before the buffer's content is
  // copied out.
  xmlTextWriterFlush(mWriter);
  document.assign(Chars(xmlBufferContent(mBuffer)), static_cast<size_t>(xmlBufferLength(mBuffer)));
  return true;
}

bool PlistWriter::WriteElement(const char* name, const std::string& text)
{
  // libxml2 escapes markup characters such as < and & in the text.
  return xmlTextWriterWriteElement(mWriter, XmlChars(name), XmlChars(text.c_str())) >= 0;
}

// XML 1.0 cannot carry most control characters, so a string holding one could not be read back.
bool IsXmlText(const std::string& text)
{
  return std::none_of(text.begin(), text.end(),
                      [](char c)
                      {
                        const auto byte = static_cast<unsigned char>(c);
                        // Bytes from 0x80 up pass, so multibyte UTF-8 is allowed; only C0 controls
                        // other than tab, newline and carriage return are refused.
                        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
                      });
}

bool PlistWriter::WriteValue(CFPropertyListRef value, int depth)
{
  if (depth > MAX_DEPTH)
    return Fail("the property list is nested too deeply");
  // Strings, dictionaries and arrays are matched by cast, and the other types by type id; null has
  // type id 0, matches nothing and is reported as a null value.
  if (auto* string = cf::As<__CFString>(value))
    return IsXmlText(string->Utf8()) ? WriteElement("string", string->Utf8())
                                     : Fail("a string holds control characters XML cannot carry");
  if (auto* dictionary = cf::As<__CFDictionary>(value))
    return WriteDictionary(*dictionary, depth);
  if (auto* array = cf::As<__CFArray>(value))
    return WriteArray(*array, depth);
  if (CFGetTypeID(value) == CFNumberGetTypeID())
    return WriteNumber(static_cast<CFNumberRef>(value));
  // Booleans are written as empty elements, so the reader finds no text in them.
  if (CFGetTypeID(value) == CFBooleanGetTypeID())
    return xmlTextWriterStartElement(
               mWriter, XmlChars(CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "true" : "false")) >=
               0 &&
           xmlTextWriterEndElement(mWriter) >= 0;
  if (CFGetTypeID(value) == CFDataGetTypeID())
  {
    auto data = static_cast<CFDataRef>(value);
    // The data is written as one base64 run with no line breaks.
    return WriteElement("data",
                        EncodeBase64(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data))));
  }
  return Fail(value ? "an object of a type property lists cannot hold" : "a null value");
}

bool PlistWriter::WriteDictionary(const __CFDictionary& dictionary, int depth)
{
  // Keys in a stable order, so that equal dictionaries give equal documents.
  std::vector<std::pair<const __CFString*, CFPropertyListRef>> entries;
  for (auto& [key, value] : dictionary.Entries())
  {
    auto* string = cf::As<__CFString>(key);
    // XML keys must be strings, so the first non-string key fails the whole write.
    if (!string)
      return Fail("a dictionary key is not a string");
    entries.emplace_back(string, value);
  }
  // std::string comparison orders keys by their UTF-8 bytes.
  std::sort(entries.begin(), entries.end(),
            [](auto& a, auto& b) { return a.first->Utf8() < b.first->Utf8(); });
  // A libxml2 failure returns false without a reason, and Write then supplies its generic one.
  if (xmlTextWriterStartElement(mWriter, XmlChars("dict")) < 0)
    return false;
  for (auto& [key, value] : entries)
  {
    if (!IsXmlText(key->Utf8()))
      return Fail("a key holds control characters XML cannot carry");
    if (!WriteElement("key", key->Utf8()) || !WriteValue(value, depth + 1))
      return false;
  }
  return xmlTextWriterEndElement(mWriter) >= 0;
}

bool PlistWriter::WriteArray(const __CFArray& array, int depth)
{
  if (xmlTextWriterStartElement(mWriter, XmlChars("array")) < 0)
    return false;
  for (const void* value : array.Values())
    if (!WriteValue(value, depth + 1))
      return false;
  return xmlTextWriterEndElement(mWriter) >= 0;
}

bool PlistWriter::WriteNumber(CFNumberRef number)
{
  // An integer-kind number is read as SInt64, which holds every stored integer exactly.
  if (!CFNumberIsFloatType(number))
  {
    SInt64 value = 0;
    CFNumberGetValue(number, kCFNumberSInt64Type, &value);
    return WriteElement("integer", std::to_string(value));
  }
  double value = 0;
  CFNumberGetValue(number, kCFNumberFloat64Type, &value);
  // NaN and the infinities are written as nan, +infinity and -infinity, all of which ReadReal
  // accepts.
  if (std::isnan(value))
    return WriteElement("real", "nan");
  if (std::isinf(value))
    return WriteElement("real", value > 0 ? "+infinity" : "-infinity");
  char text[32];
  const auto result =
      std::to_chars(text, text + sizeof(text), value); // shortest text that reads back exactly
  return WriteElement("real", std::string(text, result.ptr));
}

} // namespace

CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error)
{
  // The error slot is cleared first so that it is null on success.
  if (error)
    *error = nullptr;
  // Only XML is produced; any other format fails with a write error.
  if (format != kCFPropertyListXMLFormat_v1_0)
  {
    cf::SetError(error, kCFPropertyListWriteStreamError, "only XML property lists can be written");
    return nullptr;
  }
  InitialiseLibxml();
  PlistWriter writer;
  std::string document;
  if (!writer.Write(propertyList, document))
  {
    cf::SetError(error, kCFPropertyListWriteStreamError, writer.Error());
    return nullptr;
  }
  return CFDataCreate(allocator, reinterpret_cast<const UInt8*>(document.data()),
                      static_cast<CFIndex>(document.size()));
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error)
{
  if (error)
    *error = nullptr;
  // For a null or non-data reference these give 0 and null, which ends in the empty case below.
  const CFIndex length = CFDataGetLength(data);
  const auto* bytes = reinterpret_cast<const char*>(CFDataGetBytePtr(data));
  // xmlReadMemory takes an int length, so longer data is refused rather than cut short.
  if (!bytes || length <= 0 || length > INT32_MAX)
  {
    cf::SetError(error, kCFPropertyListReadCorruptError, "the property list is empty");
    return nullptr;
  }
  // Binary property lists are recognised by their prefix and refused with an unknown-version
  // error.
  if (length >= 6 && std::memcmp(bytes, "bplist", 6) == 0)
  {
    cf::SetError(error, kCFPropertyListReadUnknownVersionError, "binary property lists are not supported");
    return nullptr;
  }
  InitialiseLibxml();
  // No network, no external entities or DTDs, and no messages on stderr; libxml2's limits on entity
  // expansion stay in force.
  xmlDocPtr document = xmlReadMemory(bytes, static_cast<int>(length), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!document)
  {
    // The message of libxml2's last error, if there is one, becomes the reason, with its trailing
    // newlines trimmed.
    const xmlError* last = xmlGetLastError();
    std::string reason = last && last->message ? last->message : "not well-formed XML";
    while (!reason.empty() && reason.back() == '\n')
      reason.pop_back();
    cf::SetError(error, kCFPropertyListReadCorruptError, "malformed XML: " + reason);
    return nullptr;
  }
  PlistReader reader;
  CFPropertyListRef result = reader.Read(document);
  // The document is freed right after reading, since the objects built from it hold their own
  // strings and bytes.
  xmlFreeDoc(document);
  // format is written only on success.
  if (!result)
    cf::SetError(error, kCFPropertyListReadCorruptError, "malformed property list: " + reader.Error());
  else if (format)
    *format = kCFPropertyListXMLFormat_v1_0;
  return result;
}
