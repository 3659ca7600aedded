#include "detection/mentrix/MentrixGaussianDatabase.h"

#include "detection/mentrix/MentrixStoredForms.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"

#include <exception>
#include <memory>

namespace Zuvion {

namespace {

// The algebra stored for code, when it reads; out is unchanged otherwise and
// a failure is logged with context.
bool readStored(ZuvProfile& profile, int code, MentrixGaussianAlgebra& out, const char* context) {
    const ZuvVariant* value = profile.get(MentrixGaussianDatabase::entryKey(code));
    if (!value || !value->toString())
        return false;
    try {
        algebraFromBytes(*value->toString(), out);
    } catch (const std::exception& e) {
        logException(e, context);
        return false;
    }
    // The key names the action; a stored label that differs would make the
    // trainer add a second algebra for it.
    out.setLabel(code);
    return true;
}

void writeStored(ZuvProfile& profile, int code, const MentrixGaussianAlgebra& algebra) {
    auto value = std::make_unique<ZuvVariant>(std::string());
    algebraToBytes(algebra).swap(*value->toString());
    profile.set(MentrixGaussianDatabase::entryKey(code), value.release());
}

void pool(MentrixGaussianAlgebra& algebra, int maxRecords) {
    if (maxRecords <= 0)
        return;
    auto& records = algebra.records();
    while (records.size() > static_cast<std::size_t>(maxRecords)) {
        MentrixGaussianAlgebra::GaussianData::merge(records[0], records[1], records[1], false);
        algebra.eraseRecord(0);
    }
}

} // namespace

std::string MentrixGaussianDatabase::entryKey(int code) {
    return parameterKey("mentrix-gaussianType" + std::to_string(code));
}

void MentrixGaussianDatabase::loadClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                                              std::vector<MentrixGaussianAlgebra>& out) const {
    if (codes.empty()) {
        logMessage(LOG_DEBUG, "MentrixGaussianDatabase::loadClassesData() : error in arguments");
        return;
    }
    out.clear();
    for (const int code : codes) {
        // Left as the code's empty algebra when nothing reads.
        MentrixGaussianAlgebra algebra(code);
        readStored(profile, code, algebra, "MentrixGaussianDatabase::loadClassesData()");
        out.push_back(std::move(algebra));
    }
}

void MentrixGaussianDatabase::saveClassesData(ZuvProfile& profile, const std::vector<int>& codes,
                                              const std::vector<MentrixGaussianAlgebra>& algebras,
                                              bool append) const {
    if (codes.empty() || algebras.empty() || codes.size() != algebras.size()) {
        logMessage(LOG_DEBUG, "MentrixGaussianDatabase::saveClassesData() : error in arguments");
        return;
    }
    const char* context = "MentrixGaussianDatabase::saveClassesData";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        try {
            MentrixGaussianAlgebra stored;
            if (append && readStored(profile, codes[i], stored, context))
                stored.appendRecords(algebras[i].records());
            else
                stored = algebras[i];
            pool(stored, m_maxRecords);
            // Never write what the next load would refuse: records of two
            // feature counts, or values that pooling pushed beyond the doubles.
            checkAlgebraShapes(stored);
            writeStored(profile, codes[i], stored);
        } catch (const std::exception& e) {
            logException(e, context);
        }
    }
}

void MentrixGaussianDatabase::clearClassesData(ZuvProfile& profile, const std::vector<int>& codes) const {
    if (codes.empty()) {
        logMessage(LOG_ERROR, "MentrixGaussianDatabase::clearClassesData() : error in arguments");
        return;
    }
    for (const int code : codes) {
        try {
            writeStored(profile, code, MentrixGaussianAlgebra(code));
        } catch (const std::exception& e) {
            logException(e, "MentrixGaussianDatabase::clearClassesData");
        }
    }
}

void MentrixGaussianDatabase::isClassesDataExist(ZuvProfile& profile, const std::vector<int>& codes,
                                                 std::vector<bool>& out) const {
    if (codes.empty()) {
        logMessage(LOG_ERROR, "MentrixGaussianDatabase::isClassesDataExist() : error in arguments");
        return;
    }
    out.assign(codes.size(), false);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        MentrixGaussianAlgebra algebra;
        out[i] = readStored(profile, codes[i], algebra, "MentrixGaussianDatabase::isClassesDataExist") &&
                 !algebra.isEmpty();
    }
}

} // namespace Zuvion
