#pragma once
// The VST 3 binary interface: every interface, id, struct and constant a
// host and a module share, and the platform rules under them. Header-only,
// and it includes nothing of ours outside this folder; the helpers one
// folder up build on it.

#include "vst3/abi/vst3platform.h"
#include "vst3/abi/vst3uid.h"
#include "vst3/abi/vst3base.h"
#include "vst3/abi/vst3factory.h"
#include "vst3/abi/vst3vsttypes.h"
#include "vst3/abi/vst3component.h"
#include "vst3/abi/vst3processor.h"
#include "vst3/abi/vst3controller.h"
#include "vst3/abi/vst3host.h"
#include "vst3/abi/vst3view.h"
