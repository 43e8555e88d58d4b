#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the layer. `kind` names the failure's class (shown by the
// start-up error box), `message` is the text the error boxes show.
class PlatformError : public std::runtime_error {
public:
    PlatformError(QString kind, QString message)
        : std::runtime_error(message.toStdString()), m_kind(std::move(kind)),
          m_message(std::move(message))
    {
    }
    const QString &kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    QString m_kind;
    QString m_message;
};

// Describes any exception for a box: its kind and its text.
inline QString errorKind(const std::exception &e)
{
    if (auto p = dynamic_cast<const PlatformError *>(&e))
        return p->kind();
    return QStringLiteral("Exception");
}
inline QString errorMessage(const std::exception &e)
{
    if (auto p = dynamic_cast<const PlatformError *>(&e))
        return p->message();
    return QString::fromLocal8Bit(e.what());
}
