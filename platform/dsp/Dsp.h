#pragma once
// The filter library: Butterworth low- and high-pass design by bilinear
// transform, cascades of second-order sections and their processing.
//
//   Dsp::ButterLowPass<4, 2> lp;
//   Dsp::Spec spec;  spec.order = 4;  spec.sampleRate = 1.0;  spec.cutoffFrequency = fc;
//   lp.Setup(spec);                  // design, no allocation
//   lp.ProcessII(frames, stereo, 0); // in place, interleaved
//
// Not thread-safe: the caller keeps design and processing of one filter apart.

#include "dsp/Cascade.h"
#include "dsp/Cpu.h"
#include "dsp/Design.h"
#include "dsp/Filter.h"
#include "dsp/Split.h"
#include "dsp/Utilities.h"
