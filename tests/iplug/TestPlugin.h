/*
 * A plug-in for tests that sits on the real base class and turns each overridden hook into a text
 * entry in mCalls, so a test can compare the order of calls with a plain vector of strings.
 * MakeConfig builds the configuration that the constructor hands to the base, and the constructor
 * then sets up at most two parameters. Values that reach the editor side or the host are also kept
 * as numbers, in the order they arrive. The base's message queues and timer are made public for
 * tests that drive them directly.
 */
#pragma once

#include <string>
#include <vector>

#include "IPlugAPIBase.h"

// A plug-in on the framework chain that records what reaches its hooks, as "name(args)" entries.
class TestPlugin : public iplug::IPlugAPIBase
{
public:
  // The defaults give two parameters, one preset and an editor. Passing hasUI false gives a
  // plug-in without an editor, which changes what the idle timer drains.
  static iplug::Config MakeConfig(int nParams = 2, int nPresets = 1, bool hasUI = true)
  {
    iplug::Config c;
    c.nParams = nParams;
    c.nPresets = nPresets;
    c.channelIOStr = "1-1 2-2";
    c.pluginName = "Harrowbinder";
    c.productName = "Harrowbinder";
    c.mfrName = "QRVL_SOUND";
    c.vendorVersion = 0x00010000;
    c.uniqueID = 0x49653569;
    c.mfrID = 0x41636D65;
    c.plugHasUI = hasUI;
    c.plugWidth = 600;
    c.plugHeight = 300;
    c.plugMinWidth = 1200; // given the wrong way round: the base sorts them
    c.plugMaxWidth = 300;
    c.plugMinHeight = 150;
    c.plugMaxHeight = 600;
    c.bundleID = "com.QRVL_SOUND.audiounit.Harrowbinder";
    return c;
  }

  // Unless told otherwise, two parameters shaped like the effect's: a gain 0..8 dB and a drive
  // 0..48 dB on a power curve.
  explicit TestPlugin(const iplug::Config& config = MakeConfig(), bool initParams = true)
      : IPlugAPIBase(config, iplug::kAPIAU)
  {
    if (!initParams)
      return;
    // Each guard lets a configuration with fewer parameters skip the setup of the missing one, so
    // ParamAt is never asked for an index past ParamCount.
    if (ParamCount() > 0)
      ParamAt(0)->InitGain("Output Gain", 0., 0., 8., 0.01);
    if (ParamCount() > 1)
      ParamAt(1)->InitDouble("Drive", 0., 0., 48., 0.01, "db", 0, "", iplug::IParam::ShapePowCurve(2.5));
  }

  using IPlugAPIBase::OnParamChange;
  void OnParamChange(int idx) override { Log("OnParamChange", idx); }
  void OnParamChangeUI(int idx, iplug::EParamSource source) override
  {
    Log("OnParamChangeUI", idx, static_cast<int>(source));
  }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override
  {
    // The value is recorded before the base handles it, so mDelegateValues lists every value that
    // reached the editor side, in arrival order.
    mDelegateValues.push_back(value);
    IPlugAPIBase::SendParameterValueFromDelegate(idx, value, normalized);
  }
  void OnMidiMsgUI(const iplug::IMidiMsg& msg) override { Log("OnMidiMsgUI", msg.mStatus); }
  void OnSysexMsgUI(const iplug::ISysEx& msg) override { Log("OnSysexMsgUI", msg.mSize); }
  void InformHostOfParamChange(int idx, double normalized) override
  {
    // The base is never called, so a change stops at these records.
    Log("InformHostOfParamChange", idx);
    mInformedValues.push_back(normalized);
  }
  void BeginInformHostOfParamChange(int idx) override { Log("Begin", idx); }
  void EndInformHostOfParamChange(int idx) override { Log("End", idx); }
  void HostSpecificInit() override { Log("HostSpecificInit"); }
  void OnHostIdentified() override { Log("OnHostIdentified"); }
  void OnPresetsModified() override { Log("OnPresetsModified"); }
  void OnIdle() override { Log("OnIdle"); }
  // Resize requests are refused unless a test sets mAcceptResize.
  bool EditorResize(int, int) override { return mAcceptResize; }

  // Writes each argument with std::to_string, so every argument must be a type it accepts. For
  // example, Log("Begin", 1) gives "Begin(1)", Log("OnParamChangeUI", 1, 4) gives
  // "OnParamChangeUI(1,4)", and Log("OnIdle") gives just "OnIdle".
  template <class... Args> void Log(const char* name, Args... args)
  {
    std::string entry = name;
    if constexpr (sizeof...(args) > 0)
    {
      entry += "(";
      ((entry += std::to_string(args) + ","), ...);
      // The comma after the last argument becomes the closing bracket.
      entry.back() = ')';
    }
    mCalls.push_back(entry);
  }

  // The queues, for tests that play the audio thread's part.
  using IPlugAPIBase::mMidiMsgsFromEditor;
  using IPlugAPIBase::mMidiMsgsFromProcessor;
  using IPlugAPIBase::mParamChangeFromProcessor;
  using IPlugAPIBase::mSysExDataFromEditor;
  using IPlugAPIBase::mSysExDataFromProcessor;
  using IPlugAPIBase::mTimer;

  std::vector<std::string> mCalls;
  std::vector<double> mDelegateValues;
  std::vector<double> mInformedValues;
  bool mAcceptResize = false;
};

using Calls = std::vector<std::string>;
