#include "detection/mentrix/MentrixClassifierG2.h"

#include "detection/mentrix/MentrixStoredForms.h"
#include "foundation/Log.h"
#include "foundation/ParameterKey.h"

#include <exception>
#include <memory>
#include <ostream>

namespace Zuvion {

namespace {

// One row per line, ", " between the elements.
void printRows(std::ostream& out, const Matrix<unsigned int>& m) {
    for (unsigned int r = 0; r < m.rows(); ++r) {
        for (unsigned int c = 0; c < m.cols(); ++c)
            out << (c > 0 ? ", " : "") << m(r, c);
        out << std::endl;
    }
}

} // namespace

void MentrixClassifierG2::reset() {
    m_WMVs.clear();
    m_classIds.clear();
    m_featureIndex = Matrix<unsigned int>();
    m_channelInUse = Matrix<unsigned int>();
    m_Coeff = Matrix<double>();
    m_PCMeans = Matrix<double>();
    m_eigenvec = Matrix<double>();
    m_mean_tot = Matrix<double>();
    m_validFeatures = 0;
    m_useCount = 0;
}

bool MentrixClassifierG2::loadClassifier(ZuvProfile* profile) {
    if (!profile)
        return false;
    reset();
    const ZuvVariant* value = profile->get(parameterKey(PROFILE_NAME));
    if (!value || !value->toString())
        return false;
    try {
        classifierFromBytes(*value->toString(), *this);
        return true;
    } catch (const std::exception& e) {
        // A damaged stored classifier costs a rebuild, never the set-up.
        logException(e, "MentrixClassifierG2::loadClassifier");
        reset();
        return false;
    }
}

bool MentrixClassifierG2::isStoredIn(const ZuvProfile& profile) {
    return profile.has(parameterKey(PROFILE_NAME));
}

bool MentrixClassifierG2::saveClassifier(ZuvProfile* profile) const {
    if (!profile)
        return false;
    try {
        auto value = std::make_unique<ZuvVariant>(std::string());
        classifierToBytes(*this).swap(*value->toString());
        profile->set(parameterKey(PROFILE_NAME), value.release());
        return true;
    } catch (const std::exception& e) {
        logException(e, "MentrixClassifierG2::saveClassifier");
        return false;
    }
}

std::ostream& operator<<(std::ostream& out, const MentrixClassifierG2& c) {
    out << "Class reference ID:" << std::endl;
    const std::vector<int>& ids = c.classIds();
    for (std::size_t i = 0; i < ids.size(); ++i)
        out << ids[i] << (i + 1 < ids.size() ? "," : " ");
    out << std::endl << std::endl;

    out << "Number of valid features:" << std::endl << c.validFeatures() << std::endl << std::endl;

    out << "Unique feature index:" << std::endl;
    Matrix<unsigned int> index = c.featureIndex();
    printRows(out, index.transpose());
    out << std::endl;
    out << "Channel in use:" << std::endl;
    printRows(out, c.channelInUse());
    out << std::endl;

    const std::streamsize precision = out.precision(15);
    out << "Coeff:" << std::endl << c.Coeff() << std::endl;
    out << "PCMeans:" << std::endl << c.PCMeans() << std::endl;
    out << "eigenvec:" << std::endl << c.eigenvec() << std::endl;
    out << "mean_tot:" << std::endl << c.mean_tot() << std::endl;

    out << "WMVs:" << std::endl;
    for (std::size_t n = 0; n < c.WMVs().size(); ++n) {
        const GMM_WMV& w = c.WMVs()[n];
        out << "===== class " << n + 1 << " =====" << std::endl;
        out << "weight:" << std::endl << w.weight;
        out << "mean:" << std::endl << w.mean;
        if (w.variance.size() == 1) {
            out << "variance:" << std::endl << w.variance.front();
        } else {
            for (std::size_t i = 0; i < w.variance.size(); ++i)
                out << "variance " << i + 1 << ":" << std::endl << w.variance[i];
        }
    }
    out.precision(precision);
    return out;
}

} // namespace Zuvion
