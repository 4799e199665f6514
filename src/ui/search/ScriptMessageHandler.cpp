/*
 * Passes each posted message to the receiver, which must not be an empty function.
 */
#include "ui/search/ScriptMessageHandler.h"

ScriptMessageHandler::ScriptMessageHandler(QString name, Receiver receiver, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_receiver(std::move(receiver)) {}

void ScriptMessageHandler::postMessage(const QVariant& body) {
    m_receiver(m_name, body);
}
