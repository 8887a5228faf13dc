#pragma once
// Every interface and helper of the VST 3 layer.

#include "vst3/vst3platform.h"
#include "vst3/vst3uid.h"
#include "vst3/vst3base.h"
#include "vst3/vst3fobject.h"
#include "vst3/vst3factory.h"
#include "vst3/vst3vsttypes.h"
#include "vst3/vst3component.h"
#include "vst3/vst3processor.h"
#include "vst3/vst3controller.h"
#include "vst3/vst3host.h"
#include "vst3/vst3view.h"
#include "vst3/vst3strings.h"
#include "vst3/vst3parameters.h"
#include "vst3/vst3buses.h"
#include "vst3/singlecomponenteffect.h"
