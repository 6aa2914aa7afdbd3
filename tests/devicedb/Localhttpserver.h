// A one-answer HTTP server on 127.0.0.1 (a free port) for the download tests: it records the request path and
// answers with a chosen status and body, an announced length other than the body's (a short read), or
// nothing at all (a time-out). It runs in the test's thread, served while the download waits.
#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class LocalHttpServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    qint64 announcedLength = -1;  // -1: the body's length
    bool answer = true;           // false: read the request and never answer
    QByteArray requestPath;
    int requests = 0;

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void Serve(QTcpSocket* s) {
        QByteArray& request = pending_[s];
        request += s->readAll();
        const int end = request.indexOf("\r\n\r\n");
        if (end < 0) return;
        ++requests;
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        requestPath = first.size() > 1 ? first[1] : QByteArray();
        pending_.remove(s);
        if (!answer) return;
        const qint64 length = announcedLength >= 0 ? announcedLength : body.size();
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/zip\r\nContent-Length: " +
                 QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
