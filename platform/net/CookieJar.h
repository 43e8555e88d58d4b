#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

// The cookies one client received, kept in memory for the run. A cookie goes back with
// the client's later requests to its host (or its Domain and the hosts below it) whose
// path lies under the cookie's path. Secure cookies never go over plain HTTP.
class CookieJar {
public:
    // Stores the cookies of an answer's Set-Cookie headers, received for `host` and the
    // request path `path`. A cookie that expires in the past removes the stored one.
    void store(const QList<QByteArray> &setCookieHeaders, const QByteArray &host,
               const QByteArray &path, const QDateTime &now = QDateTime::currentDateTimeUtc());

    // The Cookie header's value for a request, or empty when no cookie applies.
    QByteArray cookieHeader(const QByteArray &host, const QByteArray &path,
                            const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    bool isEmpty() const { return m_cookies.isEmpty(); }

private:
    struct Cookie {
        QByteArray name;
        QByteArray value;
        QByteArray domain; // lower case
        bool hostOnly = true;
        QByteArray path;
        QDateTime expires; // invalid: for the run
        bool secure = false;
    };
    void storeOne(const QByteArray &header, const QByteArray &host, const QByteArray &path,
                  const QDateTime &now);

    QList<Cookie> m_cookies;
};
