#pragma once
// A local port that never answers a connection attempt: it listens with a
// backlog of none, and one connection of its own fills that backlog, so the
// kernel drops every further attempt as a host that never answers would.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace ZuvTest {

class DeafListener {
public:
    DeafListener() : m_acceptor(m_io), m_filling(m_io) {
        m_acceptor.open(asio::ip::tcp::v4());
        m_acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        m_acceptor.listen(0);
        m_filling.connect(m_acceptor.local_endpoint());
    }
    unsigned short port() const { return m_acceptor.local_endpoint().port(); }

private:
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::socket m_filling;
};

} // namespace ZuvTest
