#pragma once
// The floating-point state the plug-in computes in, whatever its host left.
// A host may call with the x87 unit at 53-bit precision (as every program
// built with MSVC starts) or with SSE rounding toward zero or flushing
// denormals; exp, pow and complex division (x87 code in MinGW's libraries),
// the C library's number formatting and every SSE operation would then round
// differently.
// Each call from the host that computes holds one of these: it sets the
// build's default state for the call and gives the host back its own, flags
// included, on the way out. Nested guards are fine. Elsewhere than x86 there
// is nothing to set.

class WDL_FPStateGuard
{
public:
  WDL_FPStateGuard();
  ~WDL_FPStateGuard();
  WDL_FPStateGuard(const WDL_FPStateGuard&) = delete;
  WDL_FPStateGuard& operator=(const WDL_FPStateGuard&) = delete;

private:
  alignas(4) unsigned char mX87Env[28];  // the x87 environment: control, status and tag words
  unsigned int mMxcsr;
};
