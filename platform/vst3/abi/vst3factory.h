/*
 * Describes a plug-in module's vendor and classes in fixed-size records and lets the host create
 * objects from them. The filling constructors zero a record and then copy texts in through
 * copyField, so unused bytes are zero; PClassInfoW::fromAscii turns a filled PClassInfo2 into its
 * wide form. The host counts the classes, reads a record by index and passes its cid to
 * createInstance. Each later factory interface derives from the one before and appends methods,
 * which keeps the earlier calls in place for hosts that know only those.
 */
#pragma once
// The plug-in factory as the host sees it: its records and its three
// interface versions. [main thread] for everything but addRef/release.

#include "vst3/abi/vst3base.h"

#include <cstring>

namespace Steinberg
{
namespace FactoryPrivate
{
// Copies a text into a fixed field, cut so the terminator always fits.
inline void copyField(char8* field, std::size_t size, const char8* text)
{
  // Clearing first both pads the field and supplies the terminator, so the copy below moves only
  // characters; a null text leaves the field empty.
  std::memset(field, 0, size);
  if (!text) return;
  const std::size_t length = std::strlen(text);
  // In a 64-byte field a text of 63 bytes is copied whole, while one of 64 fails length < size and
  // is cut to 63, leaving the last byte zero. size has to be at least 1, because size - 1 is
  // unsigned.
  std::memcpy(field, text, length < size ? length : size - 1);
}

// Turns each byte into one 16-bit unit until a zero byte or either limit, then zeroes the
// remaining units. It reserves no unit for a terminator: the result is terminated only if the text
// ends before `units` is reached, as a text placed by copyField in a field of the same count does.
inline void widenField(char16* field, std::size_t units, const char8* text, std::size_t textSize)
{
  std::size_t i = 0;
  // The step through uint8 prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9,
  // not 0xFFE9.
  for (; i < units && i < textSize && text[i] != 0; ++i) field[i] = static_cast<char16>(static_cast<uint8>(text[i]));
  for (; i < units; ++i) field[i] = 0;
}
}  // namespace FactoryPrivate

// The factory records carry no packing push: their layouts have no padding.
struct PFactoryInfo
{
  enum FactoryFlags
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4
  };
  enum
  {
    kURLSize = 256,
    kEmailSize = 128,
    kNameSize = 64
  };

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;

  // Clearing raw bytes works only while the record has no virtual methods and no members that
  // manage resources. flags ends up as kNoFlags, so a record made this way does not carry
  // kUnicode.
  PFactoryInfo() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  // Texts are cut to their field (keeping the terminator) and zero-padded;
  // kUnicode is set whatever `flags` holds.
  PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText, int32 flagBits)
  {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    FactoryPrivate::copyField(vendor, sizeof(vendor), vendorText);
    FactoryPrivate::copyField(url, sizeof(url), urlText);
    FactoryPrivate::copyField(email, sizeof(email), emailText);
    // Passing kLicenseCheck (2) stores 2 | 16 = 18.
    flags = flagBits | kUnicode;
  }
};

struct PClassInfo
{
  enum ClassCardinality
  {
    kManyInstances = 0x7FFFFFFF
  };
  enum
  {
    kCategorySize = 32,
    kNameSize = 64
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];

  PClassInfo() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  PClassInfo(const TUID classId, int32 cardinalityValue, const char8* categoryText, const char8* nameText)
  {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // classId is a pointer here despite its array type, so the size is taken from the member cid,
    // 16 bytes; a null id leaves cid zero.
    if (classId) std::memcpy(cid, classId, sizeof(cid));
    cardinality = cardinalityValue;
    FactoryPrivate::copyField(category, sizeof(category), categoryText);
    FactoryPrivate::copyField(name, sizeof(name), nameText);
  }
};

struct PClassInfo2
{
  enum
  {
    // Reusing the constants of PClassInfo keeps these fields equally long in the records, which
    // the plain memcpy calls in fromAscii rely on.
    kCategorySize = PClassInfo::kCategorySize,
    kNameSize = PClassInfo::kNameSize,
    kVendorSize = 64,
    kVersionSize = 64,
    kSubCategoriesSize = 128
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];

  PClassInfo2() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  // Zeroes the whole record first; a null text leaves its field zero.
  PClassInfo2(const TUID classId, int32 cardinalityValue, const char8* categoryText, const char8* nameText,
              int32 classFlagBits, const char8* subCategoriesText, const char8* vendorText, const char8* versionText,
              const char8* sdkVersionText)
  {
    using FactoryPrivate::copyField;
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    if (classId) std::memcpy(cid, classId, sizeof(cid));
    cardinality = cardinalityValue;
    classFlags = static_cast<uint32>(classFlagBits);
    if (categoryText) copyField(category, sizeof(category), categoryText);
    if (nameText) copyField(name, sizeof(name), nameText);
    if (subCategoriesText) copyField(subCategories, sizeof(subCategories), subCategoriesText);
    if (vendorText) copyField(vendor, sizeof(vendor), vendorText);
    if (versionText) copyField(version, sizeof(version), versionText);
    if (sdkVersionText) copyField(sdkVersion, sizeof(sdkVersion), sdkVersionText);
  }
};

struct PClassInfoW
{
  enum
  {
    kCategorySize = PClassInfo::kCategorySize,
    kNameSize = PClassInfo::kNameSize,
    kVendorSize = PClassInfo2::kVendorSize,
    kVersionSize = PClassInfo2::kVersionSize,
    kSubCategoriesSize = PClassInfo2::kSubCategoriesSize
  };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char16 name[kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  char16 sdkVersion[kVersionSize];

  PClassInfoW() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  // The UTF-16 twin: name, vendor, version and sdkVersion widened character
  // by character; cid, cardinality, category, classFlags, subCategories copied.
  void fromAscii(const PClassInfo2& ci2)
  {
    using FactoryPrivate::widenField;
    // From here each field of the record is written and the texts are zero-filled to their end, so
    // a reused record keeps nothing of its former contents.
    std::memcpy(cid, ci2.cid, sizeof(cid));
    cardinality = ci2.cardinality;
    std::memcpy(category, ci2.category, sizeof(category));
    widenField(name, kNameSize, ci2.name, sizeof(ci2.name));
    classFlags = ci2.classFlags;
    std::memcpy(subCategories, ci2.subCategories, sizeof(subCategories));
    widenField(vendor, kVendorSize, ci2.vendor, sizeof(ci2.vendor));
    widenField(version, kVersionSize, ci2.version, sizeof(ci2.version));
    widenField(sdkVersion, kVersionSize, ci2.sdkVersion, sizeof(ci2.sdkVersion));
  }
};

class IPluginFactory : public FUnknown
{
public:
  virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 PLUGIN_API countClasses() = 0;
  // index runs from 0 to countClasses() - 1; the later getClassInfo2 and getClassInfoUnicode
  // describe the same class under the same index.
  virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and iid point to 16 raw id bytes.
  virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;

  TV_VST3_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
  virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

  TV_VST3_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

  TV_VST3_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo size");
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
                offsetof(PFactoryInfo, flags) == 448,
              "PFactoryInfo offsets");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo size");
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
                offsetof(PClassInfo, name) == 52,
              "PClassInfo offsets");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2 size");
// classFlags starts at 116, the size of PClassInfo, so the four fields before it lie exactly as
// they do in that record.
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
                offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
                offsetof(PClassInfo2, sdkVersion) == 376,
              "PClassInfo2 offsets");
static_assert(sizeof(PClassInfoW) == 696, "PClassInfoW size");
// The wide name takes 128 bytes instead of 64, which moves classFlags from 116 to 52 + 128 = 180
// and shifts all that follows.
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
                offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
                offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568,
              "PClassInfoW offsets");
}  // namespace Steinberg
