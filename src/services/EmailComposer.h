#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace orvanthelix {

// How a hand-over to the mail program ended.
struct EmailComposeResult {
    int status = 0;  // 0 handed over, 1 cancelled by the user, anything else failed
    QString message; // empty: the receiver shows its own advice
};

// Hands a prepared file to the system's mail program as the attachment of a
// new message.
class EmailComposer : public QObject {
    Q_OBJECT

public:
    explicit EmailComposer(QObject* parent = nullptr);
    ~EmailComposer() override;

    // False while a hand-over still runs (nothing is emitted then); true when
    // accepted: exactly one completed follows, never from inside the call,
    // unless cancel or a newer accepted request comes first.
    virtual bool compose(const QString& attachmentPath, const QString& subject, const QString& body) = 0;
    // Gives up the pending request; its completed is not emitted.
    virtual void cancel() = 0;
    // The mail handler is a web mail: the file can only be prepared.
    virtual bool isWebmailHandler() const = 0;

Q_SIGNALS:
    void capabilitiesChanged();
    void completed(const orvanthelix::EmailComposeResult& result);
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::EmailComposeResult)
