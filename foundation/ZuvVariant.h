#pragma once
// ZuvVariant holds a Matrix<double>, so it is compiled with the numeric
// library (zuv_numeric) to keep zuv_foundation below it; include it from here.
#include "foundation/numeric/ZuvVariant.h"
