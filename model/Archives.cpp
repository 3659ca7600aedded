#include "model/Archives.h"

#include "model/ArchiveLayouts.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include <ostream>
#include <streambuf>

// Pointer serialization of the store under its export key, for the archives
// this system uses.
BOOST_CLASS_EXPORT_IMPLEMENT(Zuvion::IndividualProfileManager)

namespace Zuvion {

namespace {

// A stream buffer that appends to a string, a chunk at a time, so that a
// large archive is written without the copy a string stream makes when it
// hands its text out: the text costs about its own size. What waits in the
// chunk reaches the string on sync.
class StringSinkBuf : public std::streambuf {
public:
    explicit StringSinkBuf(std::string& out) : m_out(out) { setp(m_chunk, m_chunk + sizeof m_chunk); }

protected:
    int_type overflow(int_type c) override {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (count <= epptr() - pptr()) {
            traits_type::copy(pptr(), data, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
        } else {
            sync();
            m_out.append(data, static_cast<std::size_t>(count));
        }
        return count;
    }
    int sync() override {
        m_out.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(m_chunk, m_chunk + sizeof m_chunk);
        return 0;
    }

private:
    std::string& m_out;
    char m_chunk[4096];
};

[[noreturn]] void rethrowAsFormatError(const char* what, const std::exception& e) {
    throw ArchiveFormatError(std::string(what) + ": " + e.what());
}

template <class T> std::string toBinary(const char* what, const T& object) {
    std::string bytes;
    StringSinkBuf sink(bytes);
    try {
        boost::archive::binary_oarchive archive(sink);
        archive << object;
    } catch (const boost::archive::archive_exception& e) {
        rethrowAsFormatError(what, e);
    }
    sink.pubsync();
    return bytes;
}

// Runs a load and turns the archive library's errors into ours.
template <class Load> void guardedLoad(const char* what, Load load) {
    try {
        load();
    } catch (const boost::archive::archive_exception& e) {
        rethrowAsFormatError(what, e);
    } catch (const ArchiveFormatError& e) {
        rethrowAsFormatError(what, e);
    }
}

} // namespace

std::string packageToText(const ZuvEventPackage& package) {
    std::string text;
    StringSinkBuf sink(text);
    std::ostream out(&sink);
    try {
        boost::archive::text_oarchive archive(out);
        archive << package;
        // Taken before the archive closes, which appends a line end.
        out.flush();
        std::string taken;
        taken.swap(text);
        return taken;
    } catch (const boost::archive::archive_exception& e) {
        rethrowAsFormatError("event package", e);
    }
}

void packageFromText(const char* data, std::size_t size, ZuvEventPackage& package) {
    package = ZuvEventPackage();
    ZuvEventPackage loaded;
    guardedLoad("event package", [&] {
        TextInput input(data, size);
        input.archive() >> loaded;
    });
    package = loaded;
}

std::string profileToBytes(const HashTableProfile& profile) {
    return toBinary("profile bytes", profile);
}

std::unique_ptr<HashTableProfile> profileFromBytes(const char* data, std::size_t size) {
    std::unique_ptr<HashTableProfile> profile(new HashTableProfile);
    guardedLoad("profile bytes", [&] {
        BinaryInput input(data, size);
        input.archive() >> *profile;
    });
    return profile;
}

std::string storeToBytes(const ExternalProfileManager& store) {
    return toBinary("profile store", store);
}

std::string storeToBytes(const IndividualProfileManager& store) {
    return toBinary("profile store", store);
}

void storeFromBytes(const std::string& bytes, ExternalProfileManager& store) {
    guardedLoad("profile store", [&] {
        BinaryInput input(bytes);
        input.archive() >> store;
    });
}

void storeFromBytes(const std::string& bytes, IndividualProfileManager& store) {
    guardedLoad("profile store", [&] {
        BinaryInput input(bytes);
        input.archive() >> store;
    });
}

} // namespace Zuvion
