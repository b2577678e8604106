#pragma once

#include "IControl.h"
#include "IPattern.h"

/** [main thread] The effect's rotary knob: a light-grey shaded disc with an orange value arc and a
 *  grey pointer. Vertical drags turn it with the cursor hidden and locked (one knob height sweeps a
 *  seventh of the range, a seventieth with Shift or Control), the wheel steps it, a double-click
 *  resets it. It draws nothing but itself. */
class VTektKnob : public iplug::igraphics::IControl
{
public:
  static constexpr float DRAG_GEARING = 7.f;
  static constexpr float FINE_FACTOR = 10.f;
  static constexpr double WHEEL_STEP = 0.01;
  static constexpr double FINE_WHEEL_STEP = 0.001;
  static constexpr iplug::igraphics::IColor ARC_COLOR{200, 255, 77, 0};
  static constexpr iplug::igraphics::IColor POINTER_COLOR{255, 100, 100, 100};

  VTektKnob(const iplug::igraphics::IRECT& bounds, int paramIdx);
  ~VTektKnob() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const iplug::igraphics::IMouseMod& mod, float d) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  /** The shading of rim and face, fixed to the rectangle the knob is made with. */
  void CreatePatterns();
  /** One step of a stepped parameter from normalised value `v`, up for d > 0, down for d < 0. */
  static double StepParam(const iplug::IParam& param, double v, float d);

  float mDragValue = 0.f;
  float mDragGearing = DRAG_GEARING;
  iplug::igraphics::IPattern mRimPattern{iplug::igraphics::EPatternType::Linear};
  iplug::igraphics::IPattern mFacePattern{iplug::igraphics::EPatternType::Linear};
};
