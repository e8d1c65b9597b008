#pragma once

#include "services/EmailComposer.h"

#include <QStringList>

namespace orvanthelix::test {

// A mail program the test answers: accepts or refuses each hand-over, and
// reports the outcome only when the test says so.
class FakeEmailComposer : public EmailComposer {
    Q_OBJECT

public:
    bool accepting = true;
    bool webmail = false;
    QStringList attachments; // of every accepted hand-over
    QStringList subjects;
    int cancels = 0;

    bool compose(const QString& attachmentPath, const QString& subject, const QString& body) override
    {
        Q_UNUSED(body);
        if (!accepting)
            return false;
        attachments.append(attachmentPath);
        subjects.append(subject);
        m_pending = true;
        return true;
    }
    void cancel() override
    {
        ++cancels;
        m_pending = false;
    }
    bool isWebmailHandler() const override { return webmail; }

    bool isPending() const { return m_pending; }
    void answer(int status, const QString& message = QString())
    {
        m_pending = false;
        emit completed({status, message});
    }

private:
    bool m_pending = false;
};

} // namespace orvanthelix::test
