#include "model/HardenedArchives.h"

#include <boost/archive/archive_exception.hpp>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
// The archive library ships its templates for its own archive classes only;
// derived archives instantiate them here.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

namespace Zuvion {

namespace {

void throwStreamError() {
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
}

// One blank-separated token as a whole number in the C locale's form.
template <class T> void readReal(std::istream& in, T& value) {
    std::string token;
    if (!(in >> token))
        throwStreamError();
    const char* end = token.data() + token.size();
    const std::from_chars_result result = std::from_chars(token.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        throwStreamError();
}

void checkLength(std::size_t length, std::size_t remaining, const char* what) {
    if (length > remaining)
        throw ArchiveFormatError(std::string("archive ") + what + " length " + std::to_string(length) +
                                 " exceeds the " + std::to_string(remaining) + " bytes left in the input");
}

} // namespace

ZuvBinaryIArchive::ZuvBinaryIArchive(ByteSpanBuf& input) : Base(input, 0), m_input(input) {
    // The library reads the version byte after the signature without asking
    // whether there is one, and in builds with assertions it aborts on the
    // end-of-input value; so the input must hold at least that byte.
    const std::size_t signatureLength = std::strlen(boost::archive::BOOST_ARCHIVE_SIGNATURE());
    if (m_input.remaining() < sizeof(std::size_t) + signatureLength + 1)
        throw ArchiveFormatError("archive header cut short: " + std::to_string(m_input.remaining()) +
                                 " bytes");
    init(0);
}

void ZuvBinaryIArchive::load(std::string& text) {
    std::size_t length = 0;
    load(length);
    checkLength(length, m_input.remaining(), "string");
    text.resize(length);
    if (length > 0)
        load_binary(&text[0], length);
}

void ZuvBinaryIArchive::load_override(boost::serialization::collection_size_type& count) {
    Base::load_override(count);
    // Every element takes at least one byte.
    checkLength(static_cast<std::size_t>(count), m_input.remaining(), "collection");
}

void ZuvBinaryIArchive::load_override(boost::archive::tracking_type& tracking) {
    std::int8_t value = 0;
    load(value);
    tracking = boost::archive::tracking_type(value != 0);
}

ZuvTextIArchive::ZuvTextIArchive(std::istream& input, ByteSpanBuf& buffer) : Base(input, 0), m_input(buffer) {
    init();
}

void ZuvTextIArchive::load(std::string& text) {
    std::size_t length = 0;
    load(length);
    is.get(); // the blank between the length and the characters
    checkLength(length, m_input.remaining(), "string");
    text.resize(length);
    if (length > 0 && !is.read(&text[0], static_cast<std::streamsize>(length)))
        throwStreamError();
}

void ZuvTextIArchive::load(float& value) {
    readReal(is, value);
}

void ZuvTextIArchive::load(double& value) {
    readReal(is, value);
}

void ZuvTextIArchive::load_override(boost::serialization::collection_size_type& count) {
    Base::load_override(count);
    // Every element takes at least one character.
    checkLength(static_cast<std::size_t>(count), m_input.remaining(), "collection");
}

} // namespace Zuvion

namespace boost {
namespace archive {
template class basic_binary_iprimitive<Zuvion::ZuvBinaryIArchive, char, std::char_traits<char>>;
template class basic_binary_iarchive<Zuvion::ZuvBinaryIArchive>;
template class binary_iarchive_impl<Zuvion::ZuvBinaryIArchive, char, std::char_traits<char>>;
template class detail::archive_serializer_map<Zuvion::ZuvBinaryIArchive>;
template class basic_text_iarchive<Zuvion::ZuvTextIArchive>;
template class text_iarchive_impl<Zuvion::ZuvTextIArchive>;
template class detail::archive_serializer_map<Zuvion::ZuvTextIArchive>;
} // namespace archive
} // namespace boost
