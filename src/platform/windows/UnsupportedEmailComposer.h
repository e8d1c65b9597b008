#pragma once

#include "services/EmailComposer.h"

#include <memory>

namespace orvanthelix {

namespace windows {

// This platform cannot hand an attachment to the mail program: every
// request is accepted and answered one event-loop turn later with a failure
// that asks the user to attach the saved file by hand. A newer request or a
// cancel drops the pending answer. Texts use the context
// "orvanthelix::EmailComposer".
class UnsupportedEmailComposer final : public EmailComposer {
    Q_OBJECT

public:
    explicit UnsupportedEmailComposer(QObject* parent = nullptr);
    ~UnsupportedEmailComposer() override;

    bool compose(const QString& attachmentPath, const QString& subject, const QString& body) override;
    void cancel() override;
    bool isWebmailHandler() const override { return false; }

private:
    quint64 m_request = 0;
};

} // namespace windows

// The composer start-up owns, without a parent.
std::unique_ptr<EmailComposer> createEmailComposer();

} // namespace orvanthelix
