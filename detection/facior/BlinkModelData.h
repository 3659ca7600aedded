#pragma once
// The text matrices of the built-in blink model, written by tools/blink_model
// into BlinkModelData.cpp (row-major, blank-separated, 17 significant digits);
// edit the generator, not the data.

namespace Zuvion::BlinkModelData {

extern const char* const FEATURE_SCALE;          // 1 x 19
extern const char* const PROJECTION;             // 3 x 19
extern const char* const SINGLE_MEAN;            // 1 x 3
extern const char* const SINGLE_COVARIANCE;      // 3 x 3
extern const char* const MIXTURE_MEANS[3];       // 2 x 3 each
extern const char* const MIXTURE_COVARIANCES[3]; // 6 x 3 each
extern const char* const MIXTURE_WEIGHTS[3];     // 1 x 2 each

} // namespace Zuvion::BlinkModelData
