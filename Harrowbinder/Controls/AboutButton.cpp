/*
 * Draws an icon that opens the supporters screen. A press starts a SupportersRequest unless one is
 * still pending. Its reply arrives later through OpenScreen, which attaches an AboutScreen and a
 * CloseButtonLarge under fixed tags. mRequest decides whether a press is ignored, and it is
 * cancelled when the button is destroyed.
 */
#include "AboutButton.h"

#include "AboutScreen.h"
#include "CloseButtonLarge.h"
#include "IGraphics.h"
#include "SupportersEndpoint.h"
#include "SupportersRequest.h"

using namespace iplug::igraphics;

namespace
{
/** The context takes the control, unless the tag is taken. */
void Attach(IGraphics& ui, std::unique_ptr<IControl> control, int tag)
{
  // Ownership passes only when attaching succeeds; otherwise the unique_ptr frees the control on
  // return.
  if (ui.AttachControl(control.get(), tag))
    control.release();
}
} // namespace

AboutButton::AboutButton(const IRECT& bounds, const ISVG& icon) : IControl(bounds), mIcon(icon) {}

AboutButton::~AboutButton()
{
  // The reply callback captures this, so cancelling keeps Deliver from calling into a destroyed
  // button.
  if (mRequest)
    mRequest->Cancel();
}

bool AboutButton::IsRequestPending() const
{
  return mRequest && mRequest->IsPending();
}

void AboutButton::Draw(IGraphics& g)
{
  g.DrawSVG(mIcon, GetRECT());
}

void AboutButton::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  GetUI()->SetMouseCursor(ECursor::HAND);
  IControl::OnMouseOver(x, y, mod);
}

void AboutButton::OnMouseOut()
{
  GetUI()->SetMouseCursor(ECursor::ARROW);
  IControl::OnMouseOut();
}

void AboutButton::OnMouseDown(float, float, const IMouseMod&)
{
  if (IsRequestPending())
    return;
  // Replacing mRequest drops only this button's reference to a finished or cancelled request; the
  // fetching thread and the timer hold their own.
  mRequest = SupportersRequest::Start(SupportersEndpoint::Url(), SupportersEndpoint::CAFile(),
                                      [this](nlohmann::json reply) { OpenScreen(std::move(reply)); });
}

// Attached last, the screen and its close button lie over every control and take the mouse.
void AboutButton::OpenScreen(nlohmann::json reply)
{
  IGraphics* ui = GetUI();
  ui->SetMouseCursor(ECursor::ARROW);
  // If a screen is already attached under SCREEN_TAG, the reply is dropped, so at most one screen
  // is open.
  if (ui->GetControlWithTag(CloseButtonLarge::SCREEN_TAG))
    return;
  Attach(*ui, std::make_unique<AboutScreen>(SCREEN_RECT, std::move(reply)), CloseButtonLarge::SCREEN_TAG);
  // Attached after the screen, the close button lies above it.
  Attach(*ui, std::make_unique<CloseButtonLarge>(CLOSE_RECT), CloseButtonLarge::OWN_TAG);
}
