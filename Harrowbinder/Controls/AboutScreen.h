#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "IControl.h"

/** [main thread] The supporters list over the whole editor, with a scroll strip at its right edge.
 *  The reply is untrusted: anything but an object whose "names" is an array of strings lists the
 *  placeholder alone. Names are drawn as plain text. */
class AboutScreen : public iplug::igraphics::IControl
{
public:
  static constexpr const char* PLACEHOLDER = "(Your name here!)";
  static constexpr float STRIP_WIDTH = 20.f;
  static constexpr int UNSCROLLED_COUNT = 11; // fewer entries than this do not scroll

  AboutScreen(const iplug::igraphics::IRECT& bounds, nlohmann::json reply);
  ~AboutScreen() override = default;

  /** Fills the names from the reply, the placeholder last. */
  void GetNames();
  const std::vector<std::string>& Names() const { return mNames; }
  float GetScrollPosition() const { return mScrollPosition; }
  /** The entry drawn at the top. */
  int FirstShownIndex() const;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  bool InStrip(float x) const { return x > GetRECT().R - STRIP_WIDTH; }
  void ScrollTo(float y);
  void DrawNames(iplug::igraphics::IGraphics& g) const;

  std::vector<std::string> mNames;
  nlohmann::json mReply;
  float mScrollPosition = 0.f;
  bool mScrollDrag = false;
};
