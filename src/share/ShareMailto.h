#pragma once

#include <QString>
#include <QUrl>

namespace orvanthelix {

// "mailto:?subject=…&body=…" with both parts percent-encoded as UTF-8 (only
// ASCII letters, digits and "-._~" stay as they are); line breaks in the
// subject become blanks.
QUrl mailtoUrl(const QString& subject, const QString& body);

// Opens mailtoUrl(subject, body) with the desktop's URL handler; false when
// that failed.
bool openMailto(const QString& subject, const QString& body);

} // namespace orvanthelix
