#pragma once
// Who the plug-in is to a host: the class id, the four-character codes and
// the version. Hosts file saved sessions under the class id, so its words
// never change; a release changes only project(VERSION).

#include "crossover/version.h"

#include <cstdint>

namespace TalvorVeskarIds
{
constexpr int FourCC(const char (&code)[5]) { return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3]; }

constexpr int kMfrCode = FourCC("Tlvr");
constexpr int kPlugCode = FourCC("TvVk");

// The class id's four words; the last two are the codes above.
constexpr uint32_t kClassIdWord1 = 0xF2AEE70D;
constexpr uint32_t kClassIdWord2 = 0x00DE4F4E;
constexpr uint32_t kClassIdWord3 = static_cast<uint32_t>(kMfrCode);
constexpr uint32_t kClassIdWord4 = static_cast<uint32_t>(kPlugCode);

// The class information's version text and the version number the plug-in
// keeps: major in bits 16 to 31, minor in 8 to 15, fix in 0 to 7.
constexpr char kVersion[] = TV_VERSION_STRING;
static_assert(TV_VERSION_MINOR < 256 && TV_VERSION_PATCH < 256, "minor and fix take 8 bits each");
constexpr int kVendorVersion = (TV_VERSION_MAJOR << 16) | (TV_VERSION_MINOR << 8) | TV_VERSION_PATCH;
}  // namespace TalvorVeskarIds
