#pragma once
// The engine core in one include: objects, components, handles, the runtime and its
// frame, scenes and templates, time, clock and random, the `current` helper, logs,
// settings, preferences and application services.

#include "engine/app.hpp"
#include "engine/current.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/prefs.hpp"
#include "engine/prefs_sqlite.hpp"
#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/settings.hpp"
#include "engine/time.hpp"
#include "engine/types.hpp"
