// A one-answer HTTP server on 127.0.0.1 (a free port) for the download tests: it records the request path and
// answers with a chosen status and body, an announced length other than the body's (a short read), or
// nothing at all (a time-out). It runs in the test's thread, served while the download waits.
#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

class LocalHttpServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    qint64 announcedLength = -1;  // -1: the body's length
    bool answer = true;           // false: read the request and never answer
    bool headersOnly = false;     // send the headers and then nothing, keeping the connection open
    int trickleMs = 0;            // > 0: send the body one byte at a time, this many ms apart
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
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) +
                                " X\r\nContent-Type: application/zip\r\nContent-Length: " + QByteArray::number(length) +
                                "\r\nConnection: close\r\n\r\n";
        if (headersOnly || trickleMs > 0) {
            s->write(head);
            s->flush();
            if (trickleMs > 0) Trickle(s, 0);
            return;
        }
        s->write(head + body);
        s->flush();
        s->disconnectFromHost();
    }
    void Trickle(QPointer<QTcpSocket> s, qsizetype at) {
        QTimer::singleShot(trickleMs, this, [this, s, at] {
            if (!s || s->state() != QAbstractSocket::ConnectedState) return;
            if (at >= body.size()) {
                s->disconnectFromHost();
                return;
            }
            s->write(body.mid(at, 1));
            s->flush();
            Trickle(s, at + 1);
        });
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
