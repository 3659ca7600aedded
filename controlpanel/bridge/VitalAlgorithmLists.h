#pragma once
// The detections that stay running under optimization, as three lists of
// detection bits: index 0 Facior, 1 Moodra, 2 Mentrix. The bridge, the
// optimization dialog and the suite panels hand them to each other whole.

#include <QVector>

#include <array>

namespace Zuvion {

class VitalAlgorithmLists {
public:
    enum Suite { FACIOR = 0, MOODRA = 1, MENTRIX = 2 };
    static constexpr int SUITES = 3;

    // The bits a suite's list can hold, in list order: Facior 2 to 2048,
    // Moodra 1 to 8, Mentrix 2 to 8192. Empty for an index outside 0..2.
    static const QVector<int>& candidates(int suite);

    // The suite's list; empty for an index outside 0..2.
    const QVector<int>& list(int suite) const;
    // Whether the suite's list holds the bit (searched from the last one).
    bool contains(int suite, int bit) const;
    // Appends the bit to the suite's list; nothing for an index outside 0..2.
    void append(int suite, int bit);

    bool faciorContains(int bit) const { return contains(FACIOR, bit); }
    bool moodraContains(int bit) const { return contains(MOODRA, bit); }
    bool mentrixContains(int bit) const { return contains(MENTRIX, bit); }
    void appendFacior(int bit) { append(FACIOR, bit); }
    void appendMoodra(int bit) { append(MOODRA, bit); }
    void appendMentrix(int bit) { append(MENTRIX, bit); }

    // The bits of the suite's list ORed together.
    unsigned int mask(int suite) const;
    // The suite's candidates whose bits are all set in the mask, in list order.
    static QVector<int> fromMask(int suite, unsigned int mask);

    bool operator==(const VitalAlgorithmLists& other) const { return lists == other.lists; }
    bool operator!=(const VitalAlgorithmLists& other) const { return !(*this == other); }

private:
    static bool valid(int suite) { return suite >= 0 && suite < SUITES; }

    std::array<QVector<int>, SUITES> lists;
};

} // namespace Zuvion
