#pragma once
// The data tables report content errors with the foundation's error type (one type for the
// whole program, so a table error can be caught wherever content is loaded).
#include "foundation/ContentError.h"
