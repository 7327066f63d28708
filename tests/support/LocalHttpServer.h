/*
 * Each connection gathers bytes in its own buffer until the blank line that ends the request
 * headers; the path from the request line then picks a page in m_pages, and answer writes it and
 * closes the connection. The lambdas run on the event loop of the server's thread, so the pages
 * and the counter have no lock. A page has to be set before its request is read, otherwise the
 * client gets a 404.
 */
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace ravel::test {

/// A tiny HTTP server on loopback for download tests: each path answers a fixed page, or stays silent
/// (to run a client into its time-out). Serves from the thread's event loop, which the synchronous
/// download keeps running.
class LocalHttpServer {
public:
    struct Page {
        int status = 200;
        QByteArray contentType = "text/html";
        QByteArray body;
        bool silent = false; // accepts the request, never answers
    };

    LocalHttpServer() {
        // Port 0 lets the system pick a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // On the heap because a request may arrive over several readyRead signals; the
                // disconnected handler frees it.
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // "GET /a.html HTTP/1.1" splits into three parts, and part 1, "/a.html", is
                    // the key, with any query string still attached.
                    const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    const QByteArray path = line.size() > 1 ? line.at(1) : QByteArray("/");
                    // Done before answer, which may end the connection and with it the buffer.
                    buffer->clear();
                    // Silent and unknown paths count too.
                    ++m_requests;
                    answer(socket, path);
                });
            }
        });
    }

    void setPage(const QByteArray& path, const Page& page) { m_pages.insert(path, page); }
    void setPage(const QByteArray& path, const QByteArray& body,
                 const QByteArray& contentType = "text/html") {
        setPage(path, Page{200, contentType, body, false});
    }
    QString url(const QByteArray& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(m_server.serverPort())
            .arg(QString::fromLatin1(path));
    }
    int requests() const { return m_requests; }

private:
    void answer(QTcpSocket* socket, const QByteArray& path) {
        const Page page = m_pages.value(path, Page{404, "text/html", "<html>not found</html>", false});
        if (page.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(page.status) +
                         (page.status == 200 ? " OK" : " Error") + "\r\nContent-Type: " + page.contentType +
                         "\r\nContent-Length: " + QByteArray::number(page.body.size()) +
                         "\r\nConnection: close\r\n\r\n" + page.body;
        socket->write(out);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Page> m_pages;
    int m_requests = 0;
};

} // namespace ravel::test
