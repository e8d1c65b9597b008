#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QDBusPendingCallWatcher;
class QProcess;
class QTimer;

namespace orvanthelix::os {

// Offers existing files, one after another, to the user's choice of program:
// through the desktop portal's chooser when the session bus carries the
// portal, else through xdg-open (the desktop's default program for the
// file's type). The path is always one argument of its own, never part of a
// command line. Nothing blocks the calling thread: the portal call and the
// opener run from its event loop, each within its time limit.
class OpenWithChooser final : public QObject {
    Q_OBJECT

public:
    explicit OpenWithChooser(QObject* parent = nullptr);
    ~OpenWithChooser() override;

    // How long xdg-open may take to report back. Some openers only return
    // when the program they started ends; one still running then has done
    // its part, and is left to end by itself.
    static constexpr int kOpenerWaitMs = 2000;
    // How long the portal may take to answer one offer.
    static constexpr int kPortalCallTimeoutMs = 5000;

    // Starts offering files in order; parentWindow, when not 0, is the
    // native window the chooser belongs to. Once only.
    void offer(const QStringList& files, quint64 parentWindow);

Q_SIGNALS:
    // Every file was offered; or failedFile could not be, and the files
    // after it were not offered.
    void finished(bool offered, const QString& failedFile);

private:
    void offerNext();
    void offerThroughPortal(const QString& file);
    void portalAnswered(QDBusPendingCallWatcher* call, const QString& file);
    void offerThroughXdgOpen(const QString& file);
    void openerEnded(bool succeeded);
    void end(bool offered, const QString& failedFile);

    QStringList m_files;
    qsizetype m_next = 0;
    quint64 m_parentWindow = 0;
    bool m_portalMissing = false;
    bool m_ended = false;
    QProcess* m_opener = nullptr;
    QString m_failedFileOfOpener; // the file m_opener was given
    QTimer* m_openerWait = nullptr;
};

} // namespace orvanthelix::os
