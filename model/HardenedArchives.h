#pragma once
// Input archives for bytes that come from outside (profile files, store files,
// TCP frames). They read exactly what the stock text and binary archives read,
// but refuse a string or collection length larger than what the input can
// still hold before anything is allocated, so that a crafted length cannot
// exhaust memory. Every archive reads from bytes in memory.

#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/collection_size_type.hpp>

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace Zuvion {

// Malformed archive content that the archive library itself lets through.
class ArchiveFormatError : public std::runtime_error {
public:
    explicit ArchiveFormatError(const std::string& message) : std::runtime_error(message) {}
};

// A read-only stream buffer over bytes that the caller keeps alive; it knows
// how many bytes are left, which the archives below check lengths against.
class ByteSpanBuf : public std::streambuf {
public:
    ByteSpanBuf(const char* data, std::size_t size) {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }
    std::size_t remaining() const { return static_cast<std::size_t>(egptr() - gptr()); }
};

class ZuvBinaryIArchive
    : public boost::archive::binary_iarchive_impl<ZuvBinaryIArchive, char, std::char_traits<char>> {
    using Base = boost::archive::binary_iarchive_impl<ZuvBinaryIArchive, char, std::char_traits<char>>;
    friend class boost::archive::detail::interface_iarchive<ZuvBinaryIArchive>;
    friend class boost::archive::basic_binary_iarchive<ZuvBinaryIArchive>;
    friend class boost::archive::basic_binary_iprimitive<ZuvBinaryIArchive, char, std::char_traits<char>>;
    friend class boost::archive::load_access;

public:
    // Reads and checks the header; throws boost::archive::archive_exception
    // when it is not one this program can read.
    explicit ZuvBinaryIArchive(ByteSpanBuf& input);

protected:
    using Base::load;
    void load(std::string& text);
    template <class T> void load_override(T& t) { Base::load_override(t); }
    void load_override(boost::serialization::collection_size_type& count);
    // One byte whatever its value; the stock reader would take it as a bool.
    void load_override(boost::archive::tracking_type& tracking);

private:
    ByteSpanBuf& m_input;
};

class ZuvTextIArchive : public boost::archive::text_iarchive_impl<ZuvTextIArchive> {
    using Base = boost::archive::text_iarchive_impl<ZuvTextIArchive>;
    friend class boost::archive::detail::interface_iarchive<ZuvTextIArchive>;
    friend class boost::archive::basic_text_iarchive<ZuvTextIArchive>;
    friend class boost::archive::load_access;

public:
    // The stream must read from a ByteSpanBuf (see TextInput below).
    explicit ZuvTextIArchive(std::istream& input, ByteSpanBuf& buffer);

protected:
    using Base::load;
    void load(std::string& text);
    // The writer prints a value that is not a number, or an infinite one, as
    // "nan" or "inf", which the stock reader refuses; these read it back.
    void load(float& value);
    void load(double& value);
    template <class T> void load_override(T& t) { Base::load_override(t); }
    void load_override(boost::serialization::collection_size_type& count);

private:
    ByteSpanBuf& m_input;
};

// The bytes, the stream over them and the archive, for text in memory.
class TextInput {
public:
    TextInput(const char* data, std::size_t size)
        : m_buffer(data, size), m_stream(&m_buffer), m_archive(m_stream, m_buffer) {}
    explicit TextInput(const std::string& text) : TextInput(text.data(), text.size()) {}
    // The bytes must outlive the input.
    explicit TextInput(std::string&&) = delete;
    ZuvTextIArchive& archive() { return m_archive; }
    std::size_t remaining() const { return m_buffer.remaining(); }

private:
    ByteSpanBuf m_buffer;
    std::istream m_stream;
    ZuvTextIArchive m_archive;
};

class BinaryInput {
public:
    BinaryInput(const char* data, std::size_t size) : m_buffer(data, size), m_archive(m_buffer) {}
    explicit BinaryInput(const std::string& bytes) : BinaryInput(bytes.data(), bytes.size()) {}
    explicit BinaryInput(std::string&&) = delete;
    ZuvBinaryIArchive& archive() { return m_archive; }
    std::size_t remaining() const { return m_buffer.remaining(); }

private:
    ByteSpanBuf m_buffer;
    ZuvBinaryIArchive m_archive;
};

} // namespace Zuvion

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Zuvion::ZuvBinaryIArchive)
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(Zuvion::ZuvBinaryIArchive)
BOOST_SERIALIZATION_REGISTER_ARCHIVE(Zuvion::ZuvTextIArchive)
