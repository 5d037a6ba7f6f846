#pragma once
// The damage causes moved to src/core (the HUD's kill camera reads them too); this include stays for callers.
#include "core/damage_cause.h"
