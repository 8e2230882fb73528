// The whole interface a module includes.
#pragma once

#include "loom/audio.h"
#include "loom/buffer.h"
#include "loom/object.h"
#include "loom/patcher.h"
#include "loom/path.h"
#include "loom/sched.h"
#include "loom/system.h"
#include "loom/types.h"
