#pragma once
// A host's view of one instance for the benchmarks: the built module through
// its exports (or the plug-in class through the same interfaces, where a
// benchmark must look inside), 32-bit buffers, the input bus and all four
// output buses connected, and the ways to bring it to the state a case names.

#include "BenchSupport.h"
#include "tests/crossover/Probe.h"
#include "tests/host/HostModule.h"
#include "tests/common/HostObjects.h"
#include "tests/common/ProcessBlock.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench
{

using namespace Steinberg;

// How the glides stand when the measured blocks start.
enum class Glides
{
  kAtRest,            // every glide exactly on its target (checked)
  kSettled,           // ordinary blocks for a second of audio: at rest or stuck a few ulps short
  kLowFreqEveryBlock  // at rest, then a new Low Freq before every block
};

struct Case
{
  double rate;
  int frames;
  int slope;  // dB/oct, both crossovers
  Glides glides;
};

// The module, loaded once for the whole run.
inline HostModule& Module()
{
  static HostModule* module = [] {
    auto* m = new HostModule();
    if (!m->Handle() || !m->entry || !m->getFactory || !m->entry(m->Handle()))
    {
      std::fprintf(stderr, "cannot load %s: %s\n", TV_MODULE_PATH, dlerror());
      std::exit(1);
    }
    return m;
  }();
  return *module;
}

class Session
{
public:
  // An instance made by the module's factory.
  Session()
  {
    IPluginFactory* factory = Module().getFactory();
    void* obj = nullptr;
    if (factory->createInstance(PluginClassId(), Vst::IComponent::iid, &obj) != kResultOk) std::abort();
    factory->release();
    mComponent = static_cast<Vst::IComponent*>(obj);
    mComponent->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
    mComponent->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&mController));
    Start();
  }
  // The plug-in class itself, for a look at its glides.
  explicit Session(std::unique_ptr<TalvorVeskar> plug) : mPlug(std::move(plug))
  {
    mComponent = mPlug.get();
    mProcessor = mPlug.get();
    mController = mPlug.get();
    Start();
  }
  ~Session()
  {
    mComponent->setActive(false);
    mComponent->terminate();
    if (!mPlug)
    {
      mController->release();
      mProcessor->release();
      mComponent->release();
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Brings the instance to the state the case starts from; the measured
  // blocks then go through Block().
  void Prepare(const Case& c)
  {
    const double steep = c.slope == 48 ? 1.0 : 0.0;
    mController->setParamNormalized(kLowSlope, steep);
    mController->setParamNormalized(kHighSlope, steep);
    if (c.glides == Glides::kSettled)
    {
      Setup(c.rate, c.frames, Vst::kSample32);
      Silence(static_cast<int>(c.rate), c.frames);
    }
    else
    {
      Rest(c.rate);
      Setup(c.rate, c.frames, Vst::kSample32);
    }
    Resize(c.frames);
    mLowFreqMoves = c.glides == Glides::kLowFreqEveryBlock;
  }

  // Every glide lands on its target in one block longer than the integer
  // sample rate (the smoothing coefficient is then 0).
  void Rest(double rate)
  {
    const int n = static_cast<int>(rate) + 1;
    Setup(rate, n, Vst::kSample32);
    Silence(n, n);
  }

  void Setup(double rate, int maxBlock, int32 sampleSize)
  {
    mComponent->setActive(false);
    Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maxBlock, rate};
    if (mProcessor->setupProcessing(setup) != kResultOk) std::abort();
    mComponent->setActive(true);
    mSampleSize = sampleSize;
  }

  // One measured block: white noise in, four stereo pairs out.
  void Block()
  {
    if (mLowFreqMoves)
    {
      // 200 to 327 Hz and back, a new value every block.
      const int step = static_cast<int>(mBlocks++ % 256);
      const double hz = 200.0 + (step < 128 ? step : 255 - step);
      mController->setParamNormalized(kLowFreq, mController->plainParamToNormalized(kLowFreq, hz));
    }
    mProcessor->process(mData);
  }

  // A second of silence (or `total` frames) in blocks of `frames`.
  void Silence(int total, int frames)
  {
    Resize(frames);
    for (auto& ch : mIn32) std::fill(ch.begin(), ch.end(), 0.0f);
    for (int done = 0; done < total; done += frames) mProcessor->process(mData);
    Fill();
  }

  Vst::IEditController* Controller() { return mController; }
  Vst::IAudioProcessor* Processor() { return mProcessor; }
  TalvorVeskar* Plug() { return mPlug.get(); }
  const std::vector<float>& Out32(int c) const { return mOut32[c]; }

  // 64-bit buffers of `frames`, for checks: in and out are 2 and 8 channels.
  void Process64(int frames, double* const* in, double* const* out)
  {
    Vst::AudioBusBuffers inBus{}, outBus[4]{};
    Vst::ProcessData data{};
    host::WireProcessData(data, inBus, outBus, const_cast<double**>(in), const_cast<double**>(out), frames, 4);
    mProcessor->process(data);
  }

private:
  void Start()
  {
    if (mComponent->initialize(&mApp) != kResultOk) std::abort();
    mComponent->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    for (int32 b = 0; b < mComponent->getBusCount(Vst::kAudio, Vst::kOutput); ++b)
      mComponent->activateBus(Vst::kAudio, Vst::kOutput, b, true);
  }

  void Resize(int frames)
  {
    mIn32.assign(2, std::vector<float>(static_cast<size_t>(frames)));
    mOut32.assign(8, std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < 2; ++c) mInPtr[c] = mIn32[c].data();
    for (int c = 0; c < 8; ++c) mOutPtr[c] = mOut32[c].data();
    mInBus = {};
    for (auto& bus : mOutBus) bus = {};
    mData = {};
    host::WireProcessData(mData, mInBus, mOutBus, mInPtr, mOutPtr, frames, 4);
    mData.symbolicSampleSize = mSampleSize;
    Fill();
  }
  void Fill()
  {
    const size_t frames = mIn32[0].size();
    const std::vector<double> noise = Noise(2 * frames);
    for (size_t i = 0; i < frames; ++i)
    {
      mIn32[0][i] = static_cast<float>(noise[i]);
      mIn32[1][i] = static_cast<float>(noise[frames + i]);
    }
  }

  std::unique_ptr<TalvorVeskar> mPlug;
  Vst::IComponent* mComponent = nullptr;
  Vst::IAudioProcessor* mProcessor = nullptr;
  Vst::IEditController* mController = nullptr;
  host::HostApplication mApp;
  int32 mSampleSize = Vst::kSample32;
  std::vector<std::vector<float>> mIn32, mOut32;
  float* mInPtr[2];
  float* mOutPtr[8];
  Vst::AudioBusBuffers mInBus, mOutBus[4];
  Vst::ProcessData mData{};
  bool mLowFreqMoves = false;
  long mBlocks = 0;
};

// Whether the case's glides stand as its name says: prepares the plug-in
// class the same way and looks at its five glides.
inline bool GlidesAtRest(const Case& c)
{
  Session s(std::make_unique<TalvorVeskar>(IPlugInstanceInfo()));
  s.Prepare(c);
  TalvorVeskarProbe probe(*s.Plug());
  for (int idx : {kGainLow, kGainMid, kGainHigh, kLowFreq, kHighFreq})
    if (probe.Smoother(idx).mCurrent != probe.Smoother(idx).mTarget) return false;
  return true;
}

}  // namespace bench
