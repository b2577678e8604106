// The supporters reply handling: a body arriving in pieces through the transfer's write function
// (pieces repeated to reach past the size limit), read as the request reads it and listed by the
// supporters screen, which is then scrolled. What must hold: the body never grows past its limit and
// a refused piece leaves it as it was; the screen lists exactly the reply's names when the reply is
// an object whose "names" are all strings, else the placeholder alone, and always the placeholder
// last; the first name shown is one of the list.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AboutScreen.h"
#include "FuzzCheck.h"
#include "WebRequester.h"

namespace
{
using iplug::igraphics::IMouseMod;
using iplug::igraphics::IRECT;

std::string ReceiveBody(FuzzedDataProvider& input)
{
  std::string body;
  while (input.remaining_bytes() > 0)
  {
    std::string piece = input.ConsumeRandomLengthString(4096);
    const int repeats = input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegralInRange(1, 400) : 1;
    for (int i = 0; i < repeats; ++i)
    {
      const std::string before = body;
      const size_t taken = WebRequester::WriteCallback(piece.data(), 1, piece.size(), &body);
      FUZZ_CHECK(taken == piece.size() || (taken == 0 && body == before),
                 "a piece is taken whole or not at all");
      FUZZ_CHECK(body.size() <= WebRequester::MAX_BODY, "the body stays within its limit");
      if (taken == 0 && !piece.empty())
        return body; // the transfer ends with an error here
    }
  }
  return body;
}

std::vector<std::string> ExpectedNames(const nlohmann::json& reply)
{
  std::vector<std::string> names;
  if (reply.is_object() && reply.contains("names") && reply["names"].is_array())
  {
    for (const nlohmann::json& name : reply["names"])
    {
      if (!name.is_string())
        return {AboutScreen::PLACEHOLDER};
      names.push_back(name.get<std::string>());
    }
  }
  names.emplace_back(AboutScreen::PLACEHOLDER);
  return names;
}

struct Pointer
{
  float x = 0.f;
  float y = 0.f;
};

std::vector<Pointer> PointerPositions(FuzzedDataProvider& input)
{
  std::vector<Pointer> positions(input.ConsumeIntegralInRange<size_t>(0, 4));
  for (Pointer& p : positions)
    p = {input.ConsumeFloatingPointInRange(-10.f, 700.f), input.ConsumeFloatingPointInRange(-1000.f, 1000.f)};
  return positions;
}

void Scroll(AboutScreen& screen, const std::vector<Pointer>& positions)
{
  const IMouseMod mod;
  for (const Pointer& p : positions)
  {
    screen.OnMouseDown(p.x, p.y, mod);
    screen.OnMouseDrag(p.x, p.y * 2.f, 0.f, p.y, mod);
    screen.OnMouseUp(p.x, p.y, mod);
    const int first = screen.FirstShownIndex();
    FUZZ_CHECK(first >= 0 && first < static_cast<int>(screen.Names().size()),
               "the first name shown is listed");
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  FuzzedDataProvider input(bytes, size);
  const std::vector<Pointer> positions = PointerPositions(input);
  const nlohmann::json reply = WebRequester::ParseReply(ReceiveBody(input));
  AboutScreen screen(IRECT(0.f, 0.f, 600.f, 300.f), reply);
  FUZZ_CHECK(screen.Names() == ExpectedNames(reply), "the reply's names and the placeholder");
  Scroll(screen, positions);
  return 0;
}
