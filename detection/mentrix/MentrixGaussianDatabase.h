#pragma once
// The per-action store of Mentrix training summaries in the user's profile.
// Action code c keeps one MentrixGaussianAlgebra under the parameter key of
// "mentrix-gaussianType" followed by c in decimal, as a string value holding
// its stored form (MentrixStoredForms.h).
//
// A stored entry that does not read (damaged, of another feature count in
// its records, or not a string value) counts as absent: it costs the user
// that action's training, never the others'. Such an entry is logged and
// stays in the profile until it is saved over or cleared. Every operation
// handles each action on its own; a failure for one is logged and the others
// are still processed. Engine main thread only.

#include "detection/mentrix/MentrixGaussianAlgebra.h"
#include "model/ZuvProfile.h"

#include <string>
#include <vector>

namespace Zuvion {

class MentrixGaussianDatabase {
public:
    // The profile key of an action code's entry.
    static std::string entryKey(int code);

    // The most summaries kept per action; 0 (also for a negative value) keeps all.
    void resetMaxRecords() { m_maxRecords = 0; }
    void setMaxRecords(int maxRecords) { m_maxRecords = maxRecords; }
    int maxRecords() const { return m_maxRecords; }

    // One algebra per code, in order: the stored one (its label the code),
    // or an empty one labelled with the code when none reads. Empty codes
    // leave out untouched.
    void loadClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                         std::vector<MentrixGaussianAlgebra>& out) const;
    // Stores algebras[i] under codes[i]. With append, the new records follow
    // those already stored (a stored entry that does not read is replaced).
    // Beyond maxRecords the two oldest summaries are pooled until it fits.
    // An algebra that could not be read back (records of two feature counts,
    // values that are not finite) is not stored, and the stored entry stays.
    void saveClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                         const std::vector<MentrixGaussianAlgebra>& algebras, bool append) const;
    // Stores an empty algebra for each code; the entries stay in the profile.
    void clearClassesData(ZuvProfile& profile, const std::vector<int>& codes) const;
    // One flag per code: true when its stored algebra reads and is not empty.
    void isClassesDataExist(ZuvProfile& profile, const std::vector<int>& codes, std::vector<bool>& out) const;

private:
    int m_maxRecords = 0;
};

} // namespace Zuvion
