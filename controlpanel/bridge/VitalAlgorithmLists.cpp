#include "controlpanel/bridge/VitalAlgorithmLists.h"

#include <algorithm>

namespace Zuvion {

const QVector<int>& VitalAlgorithmLists::candidates(int suite) {
    static const std::array<QVector<int>, SUITES> all = {
        QVector<int>{2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}, QVector<int>{1, 2, 4, 8},
        QVector<int>{2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192}};
    static const QVector<int> none;
    return valid(suite) ? all[static_cast<size_t>(suite)] : none;
}

const QVector<int>& VitalAlgorithmLists::list(int suite) const {
    static const QVector<int> none;
    return valid(suite) ? lists[static_cast<size_t>(suite)] : none;
}

bool VitalAlgorithmLists::contains(int suite, int bit) const {
    const QVector<int>& bits = list(suite);
    return std::find(bits.rbegin(), bits.rend(), bit) != bits.rend();
}

void VitalAlgorithmLists::append(int suite, int bit) {
    if (valid(suite))
        lists[static_cast<size_t>(suite)].append(bit);
}

unsigned int VitalAlgorithmLists::mask(int suite) const {
    unsigned int bits = 0;
    for (int bit : list(suite))
        bits |= static_cast<unsigned int>(bit);
    return bits;
}

QVector<int> VitalAlgorithmLists::fromMask(int suite, unsigned int mask) {
    QVector<int> bits;
    for (int bit : candidates(suite)) {
        if ((mask & static_cast<unsigned int>(bit)) == static_cast<unsigned int>(bit))
            bits.append(bit);
    }
    return bits;
}

} // namespace Zuvion
