#include "detection/mentrix/MentrixStoredForms.h"

#include "model/HardenedArchives.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/vector.hpp>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {
// One matrix of a stored list of matrices: its byte stream, written as a byte vector.
struct StoredMatrixBytes {
    std::vector<char> bytes;
};
} // namespace Zuvion

using Zuvion::GMM_WMV;
using Zuvion::MentrixClassifierG2;
using Zuvion::MentrixGaussianAlgebra;
using GaussianData = Zuvion::MentrixGaussianAlgebra::GaussianData;

BOOST_CLASS_TRACKING(MentrixClassifierG2, boost::serialization::track_never)
BOOST_CLASS_TRACKING(GMM_WMV, boost::serialization::track_never)
BOOST_CLASS_TRACKING(MentrixGaussianAlgebra, boost::serialization::track_never)
BOOST_CLASS_TRACKING(GaussianData, boost::serialization::track_never)
BOOST_CLASS_IMPLEMENTATION(Zuvion::StoredMatrixBytes, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(Zuvion::StoredMatrixBytes, boost::serialization::track_never)

namespace Zuvion {

namespace {

std::string shapeText(unsigned int rows, unsigned int cols) {
    return std::to_string(rows) + " x " + std::to_string(cols);
}

void requireVersion0(unsigned int version, const char* what) {
    if (version != 0)
        throw ArchiveFormatError(std::string(what) + " of class version " + std::to_string(version) +
                                 " cannot be read");
}

template <class Archive, class T> void saveMatrix(Archive& ar, const Matrix<T>& m) {
    std::vector<char> bytes;
    m.toByteStream(bytes);
    ar << bytes;
}

template <class T> void matrixFromBytes(const std::vector<char>& bytes, Matrix<T>& m, const char* what) {
    try {
        Matrix<T> read(bytes);
        m.swap(read);
    } catch (const MatrixError& e) {
        throw ArchiveFormatError(std::string(what) + ": " + e.what());
    }
}

template <class Archive, class T> void loadMatrix(Archive& ar, Matrix<T>& m, const char* what) {
    std::vector<char> bytes;
    ar >> bytes;
    matrixFromBytes(bytes, m, what);
}

} // namespace

// The items of a vector of class objects as the library writes them (count,
// item version, items; the vector's class information is already read),
// read one at a time: the library's own reader would first construct as many
// items as a crafted count claims.
template <class Archive, class Item> void loadItems(Archive& ar, std::vector<Item>& out) {
    boost::serialization::collection_size_type count;
    boost::serialization::item_version_type itemVersion(0);
    ar >> BOOST_SERIALIZATION_NVP(count);
    if (boost::serialization::library_version_type(3) < ar.get_library_version())
        ar >> BOOST_SERIALIZATION_NVP(itemVersion);
    std::vector<Item> items;
    for (std::size_t i = 0; i < count; ++i) {
        Item item;
        ar >> boost::serialization::make_nvp("item", item);
        items.push_back(std::move(item));
    }
    out.swap(items);
}

namespace {

// ---------------------------------------------------------------- shape checks

template <class T>
void requireShape(const Matrix<T>& m, unsigned int rows, unsigned int cols, const std::string& what) {
    if (m.rows() != rows || m.cols() != cols)
        throw ArchiveFormatError(what + " is " + shapeText(m.rows(), m.cols()) + ", expected " +
                                 shapeText(rows, cols));
}

void requireFinite(const Matrix<double>& m, const std::string& what) {
    for (unsigned int i = 0; i < m.size(); ++i)
        if (!std::isfinite(m[i]))
            throw ArchiveFormatError(what + " holds a value that is not finite");
}

void requireAscending(const Matrix<unsigned int>& m, const std::string& what) {
    for (unsigned int i = 1; i < m.size(); ++i)
        if (m[i] <= m[i - 1])
            throw ArchiveFormatError(what + " is not strictly ascending");
}

template <class T> std::string toBytes(const T& object) {
    std::ostringstream out;
    {
        boost::archive::binary_oarchive archive(out);
        archive << object;
    }
    return out.str();
}

} // namespace

// ---------------------------------------------------------------- checks

void checkClassifierShapes(const MentrixClassifierG2& c) {
    const unsigned int classes = c.numClasses();
    if (classes < 2)
        throw ArchiveFormatError("classifier with " + std::to_string(classes) + " class mixture");
    if (c.classIds().size() != classes)
        throw ArchiveFormatError("classifier with " + std::to_string(c.classIds().size()) +
                                 " class ids for " + std::to_string(classes) + " mixtures");
    const unsigned int m = c.featureIndex().rows();
    requireShape(c.featureIndex(), m, 1, "classifier featureIndex");
    requireAscending(c.featureIndex(), "classifier featureIndex");
    const unsigned int p = c.Coeff().cols();
    requireShape(c.Coeff(), m, p, "classifier Coeff");
    requireShape(c.PCMeans(), 1, m, "classifier PCMeans");
    requireShape(c.eigenvec(), p, classes - 1, "classifier eigenvec");
    requireShape(c.mean_tot(), 1, p, "classifier mean_tot");
    requireFinite(c.Coeff(), "classifier Coeff");
    requireFinite(c.PCMeans(), "classifier PCMeans");
    requireFinite(c.eigenvec(), "classifier eigenvec");
    requireFinite(c.mean_tot(), "classifier mean_tot");
    for (unsigned int k = 0; k < classes; ++k) {
        const GMM_WMV& w = c.WMVs()[k];
        const std::string what = "classifier mixture " + std::to_string(k + 1);
        if (w.variance.empty() || w.weight.size() != w.variance.size())
            throw ArchiveFormatError(what + " has " + std::to_string(w.weight.size()) + " weights and " +
                                     std::to_string(w.variance.size()) + " variances");
        requireFinite(w.weight, what + " weight");
        requireShape(w.mean, classes - 1, 1, what + " mean");
        requireFinite(w.mean, what + " mean");
        for (const Matrix<double>& v : w.variance) {
            requireShape(v, classes - 1, classes - 1, what + " variance");
            requireFinite(v, what + " variance");
        }
    }
    requireShape(c.channelInUse(), 1, c.channelInUse().cols(), "classifier channelInUse");
    requireAscending(c.channelInUse(), "classifier channelInUse");
}

void checkAlgebraShapes(const MentrixGaussianAlgebra& a) {
    const auto& records = a.records();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const GaussianData& g = records[i];
        const std::string what = "Gaussian summary " + std::to_string(i + 1);
        unsigned int d = 0;
        try {
            d = g.featureCount();
        } catch (const MatrixError& e) {
            throw ArchiveFormatError(what + ": " + e.message());
        }
        if (d != records.front().count.cols())
            throw ArchiveFormatError(what + " has " + std::to_string(d) + " features, the first " +
                                     std::to_string(records.front().count.cols()));
        requireFinite(g.count, what + " count");
        requireFinite(g.cov, what + " cov");
        requireFinite(g.mean, what + " mean");
        for (unsigned int j = 0; j < d; ++j)
            if (g.count[j] < 0.0)
                throw ArchiveFormatError(what + " has a negative count");
    }
}

} // namespace Zuvion

namespace boost {
namespace serialization {

// The members in their stored order.
template <class Archive> void save(Archive& ar, const GMM_WMV& w, unsigned int) {
    Zuvion::saveMatrix(ar, w.weight);
    Zuvion::saveMatrix(ar, w.mean);
    std::vector<Zuvion::StoredMatrixBytes> variance(w.variance.size());
    for (std::size_t i = 0; i < variance.size(); ++i)
        w.variance[i].toByteStream(variance[i].bytes);
    ar << variance;
}

template <class Archive> void load(Archive& ar, GMM_WMV& w, unsigned int version) {
    Zuvion::requireVersion0(version, "mixture");
    Zuvion::loadMatrix(ar, w.weight, "mixture weight");
    Zuvion::loadMatrix(ar, w.mean, "mixture mean");
    std::vector<Zuvion::StoredMatrixBytes> variance;
    ar >> variance;
    w.variance.resize(variance.size());
    for (std::size_t i = 0; i < variance.size(); ++i)
        Zuvion::matrixFromBytes(variance[i].bytes, w.variance[i], "mixture variance");
}

template <class Archive> void save(Archive& ar, const MentrixClassifierG2& c, unsigned int) {
    ar << c.classIds();
    Zuvion::saveMatrix(ar, c.featureIndex());
    Zuvion::saveMatrix(ar, c.Coeff());
    Zuvion::saveMatrix(ar, c.PCMeans());
    Zuvion::saveMatrix(ar, c.eigenvec());
    Zuvion::saveMatrix(ar, c.mean_tot());
    ar << c.WMVs();
    const unsigned int validFeatures = c.validFeatures();
    ar << validFeatures;
    Zuvion::saveMatrix(ar, c.channelInUse());
}

template <class Archive> void load(Archive& ar, MentrixClassifierG2& c, unsigned int version) {
    Zuvion::requireVersion0(version, "classifier");
    ar >> c.classIds();
    Zuvion::loadMatrix(ar, c.featureIndex(), "classifier featureIndex");
    Zuvion::loadMatrix(ar, c.Coeff(), "classifier Coeff");
    Zuvion::loadMatrix(ar, c.PCMeans(), "classifier PCMeans");
    Zuvion::loadMatrix(ar, c.eigenvec(), "classifier eigenvec");
    Zuvion::loadMatrix(ar, c.mean_tot(), "classifier mean_tot");
    ar >> c.WMVs();
    ar >> c.validFeatures();
    Zuvion::loadMatrix(ar, c.channelInUse(), "classifier channelInUse");
    c.setUseCount(0);
}

template <class Archive> void save(Archive& ar, const GaussianData& g, unsigned int) {
    ar << g.label;
    Zuvion::saveMatrix(ar, g.count);
    Zuvion::saveMatrix(ar, g.cov);
    Zuvion::saveMatrix(ar, g.mean);
}

template <class Archive> void load(Archive& ar, GaussianData& g, unsigned int version) {
    Zuvion::requireVersion0(version, "Gaussian summary");
    ar >> g.label;
    Zuvion::loadMatrix(ar, g.count, "Gaussian summary count");
    Zuvion::loadMatrix(ar, g.cov, "Gaussian summary cov");
    Zuvion::loadMatrix(ar, g.mean, "Gaussian summary mean");
}

template <class Archive> void save(Archive& ar, const MentrixGaussianAlgebra& a, unsigned int) {
    const int label = a.label();
    ar << label;
    ar << a.records();
}

template <class Archive> void load(Archive& ar, MentrixGaussianAlgebra& a, unsigned int version) {
    Zuvion::requireVersion0(version, "Gaussian algebra");
    int label = 0;
    ar >> label;
    a.setLabel(label);
    ar >> a.records();
}

template <class Archive> void serialize(Archive& ar, Zuvion::StoredMatrixBytes& m, unsigned int) {
    ar& m.bytes;
}

// Chosen over the library's vector reader as the more specialised ones.
template <class Archive> void load(Archive& ar, std::vector<GMM_WMV>& v, unsigned int) {
    Zuvion::loadItems(ar, v);
}
template <class Archive> void load(Archive& ar, std::vector<GaussianData>& v, unsigned int) {
    Zuvion::loadItems(ar, v);
}
template <class Archive> void load(Archive& ar, std::vector<Zuvion::StoredMatrixBytes>& v, unsigned int) {
    Zuvion::loadItems(ar, v);
}

} // namespace serialization
} // namespace boost

BOOST_SERIALIZATION_SPLIT_FREE(GMM_WMV)
BOOST_SERIALIZATION_SPLIT_FREE(MentrixClassifierG2)
BOOST_SERIALIZATION_SPLIT_FREE(GaussianData)
BOOST_SERIALIZATION_SPLIT_FREE(MentrixGaussianAlgebra)

namespace Zuvion {

// ---------------------------------------------------------------- bytes

namespace {
template <class T> T fromBytes(const std::string& bytes) {
    T loaded;
    BinaryInput input(bytes);
    input.archive() >> loaded;
    return loaded;
}
} // namespace

std::string classifierToBytes(const MentrixClassifierG2& classifier) {
    return toBytes(classifier);
}

void classifierFromBytes(const std::string& bytes, MentrixClassifierG2& classifier) {
    const MentrixClassifierG2 loaded = fromBytes<MentrixClassifierG2>(bytes);
    if (loaded.isEmpty()) {
        classifier.reset();
        return;
    }
    checkClassifierShapes(loaded);
    classifier = loaded;
}

std::string algebraToBytes(const MentrixGaussianAlgebra& algebra) {
    return toBytes(algebra);
}

void algebraFromBytes(const std::string& bytes, MentrixGaussianAlgebra& algebra) {
    MentrixGaussianAlgebra loaded = fromBytes<MentrixGaussianAlgebra>(bytes);
    checkAlgebraShapes(loaded);
    algebra = std::move(loaded);
}

} // namespace Zuvion
