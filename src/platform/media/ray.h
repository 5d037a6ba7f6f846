#pragma once
// Ray lives in the engine now (physics casts it too); kept so existing includes still work.

#include "platform/engine/ray.h"
