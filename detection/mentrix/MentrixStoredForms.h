#pragma once
// The stored forms of the Mentrix models. Each is a boost binary archive
// (standard header, class version 0, untracked) that the profile holds as a
// string value; matrices inside are their byte stream in a byte vector.
//
//   classifier: classIds (vector of int), featureIndex, Coeff, PCMeans,
//     eigenvec, mean_tot, WMVs (vector of mixtures: weight, mean, variance as
//     a vector of matrices), validFeatures (32-bit unsigned), channelInUse.
//   algebra: label (int), records (vector of summaries: label, count, cov, mean).
//
// Profiles arrive from files and set-profile requests, so the readers treat
// the bytes as outside input: lengths are checked before anything is
// allocated, a class version other than 0 is refused, and what was read is
// checked against the shapes its users index by before it is handed out.
// Every refusal is an ArchiveFormatError or a boost archive_exception, and
// leaves the destination unchanged.

#include "detection/mentrix/MentrixClassifierG2.h"
#include "detection/mentrix/MentrixGaussianAlgebra.h"

#include <string>

namespace Zuvion {

std::string classifierToBytes(const MentrixClassifierG2& classifier);
// A stored classifier without mixtures reads as a reset one.
void classifierFromBytes(const std::string& bytes, MentrixClassifierG2& classifier);

std::string algebraToBytes(const MentrixGaussianAlgebra& algebra);
void algebraFromBytes(const std::string& bytes, MentrixGaussianAlgebra& algebra);

// The shape rules of the header comments of MentrixClassifierG2 and
// MentrixGaussianAlgebra (one feature count for all records, counts not
// negative), plus finite elements; ArchiveFormatError names the first
// member that breaks them.
void checkClassifierShapes(const MentrixClassifierG2& classifier);
void checkAlgebraShapes(const MentrixGaussianAlgebra& algebra);

} // namespace Zuvion
