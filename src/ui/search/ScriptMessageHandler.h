#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The page script's way to the window: published on the page's web channel under its name, it
// hands each message the page posts to the receiver, together with that name. The page can call
// nothing else on it.
class ScriptMessageHandler : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(const QString& name, const QVariant& body)>;

    ScriptMessageHandler(QString name, Receiver receiver, QObject* parent = nullptr);

    const QString& name() const { return m_name; }

    Q_INVOKABLE void postMessage(const QVariant& body);

private:
    QString m_name;
    Receiver m_receiver;
};
