#pragma once
// Every interface and helper of the VST 3 layer.

#include "vst3/abi/vst3.h"

#include "vst3/vst3fobject.h"
#include "vst3/vst3factory.h"
#include "vst3/vst3strings.h"
#include "vst3/vst3parameters.h"
#include "vst3/vst3buses.h"
#include "vst3/singlecomponenteffect.h"
