#pragma once

#include <cstdint>
#include <string>

namespace host
{

/** The command's name as messages start with it. */
inline constexpr const char* COMMAND_NAME = "harrowbinder-host";

/** Prints "harrowbinder-host: warning: <message>" on stderr. */
void Warn(const std::string& message);

/** A number as people write it: "24", "2.5", "0.001". */
std::string FormatNumber(double value);

/** A level in dB relative to full scale: "-6.0 dBFS", "-inf dBFS" for silence. */
std::string FormatLevel(double amplitude);

/** The peak of a signal: its level, or "not finite" when `nonFinite` samples were NaN or infinite,
 *  so that a signal of nothing but NaN never reads as silence. */
std::string FormatPeak(double finitePeak, int64_t nonFinite);

} // namespace host
