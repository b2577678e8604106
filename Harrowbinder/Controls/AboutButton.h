#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "IControl.h"
#include "ISVG.h"

class SupportersRequest;

/** [main thread] The information icon. A click fetches the supporters list in the background and,
 *  when the reply arrives, opens the supporters screen with its close button over the whole editor.
 *  A click while a request is pending does nothing; destroying the button drops the pending reply. */
class AboutButton : public iplug::igraphics::IControl
{
public:
  static constexpr iplug::igraphics::IRECT SCREEN_RECT{0.f, 0.f, 600.f, 300.f};
  static constexpr iplug::igraphics::IRECT CLOSE_RECT{570.f, 7.f, 593.f, 30.f};

  AboutButton(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::ISVG& icon);
  ~AboutButton() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  bool IsRequestPending() const;

private:
  void OpenScreen(nlohmann::json reply);

  iplug::igraphics::ISVG mIcon;
  std::shared_ptr<SupportersRequest> mRequest;
};
