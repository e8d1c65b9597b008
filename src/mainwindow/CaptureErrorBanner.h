#pragma once

#include <QLabel>

class QTimer;

namespace orvanthelix {

// The notice above the canvas for a failed capture, archive write or delete.
// It hides itself 6 s after it was shown. What it reports is kept in the
// dynamic properties "errorSource" ("capture", "archive", "delete") and, for
// an archive write, "archiveErrorId" and "archiveErrorRevision", so that the
// archive's later success for that entry can take it down again.
class CaptureErrorBanner : public QLabel {
    Q_OBJECT

public:
    explicit CaptureErrorBanner(QWidget* parent = nullptr);

    // Shows text for 6 s; the source properties stay as they are.
    void showError(const QString& text);
    // Shows text with its source; an archive write also names its entry and
    // revision.
    void showFailure(const QString& source, const QString& text);
    void showArchiveFailure(const QString& id, int revision, const QString& text);
    // Hides and empties the notice and forgets its source.
    void clearError();

    QString source() const;
    // A write of entry id at revision (or later) succeeded: a notice about an
    // earlier failure of that entry goes.
    void clearIfArchiveWritten(const QString& id, int revision);

private:
    QTimer* m_timer;
};

} // namespace orvanthelix
