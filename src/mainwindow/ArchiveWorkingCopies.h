#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryDir;
class QWidget;

namespace orvanthelix {

class CaptureArchive;
class DesktopIntegration;

// Hands archive entries to another program as working copies, so the
// archive's originals are never changed from outside: an image entry as a
// PNG of its finished picture, a video entry as a copy of its media file,
// each named after its entry id, together in one private temporary folder
// (0700, random name). A folder whose copies were handed over lives until
// this flow goes with the window; a folder of a failed attempt is removed at
// once. Requests are refused before anything is copied when no desktop
// integration can take them or when they hold more entries than it takes at
// once. The copies are made on the thread pool while the window is busy.
class ArchiveWorkingCopies : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual void setBusy(bool busy) = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;

    protected:
        ~Host() = default;
    };

    // The archive and the desktop integration may be null; window is the
    // parent of the desktop's chooser.
    ArchiveWorkingCopies(
        Host& host, CaptureArchive* archive, DesktopIntegration* desktop, QWidget& window, QObject* parent);
    ~ArchiveWorkingCopies() override;

    // Copies the entries, in order, and offers the copies to the desktop;
    // nothing without an archive, while it or the window is busy, or for no
    // ids.
    void open(const QStringList& ids);

private:
    void offer(const QStringList& copies, std::shared_ptr<QTemporaryDir> folder);

    Host& m_host;
    QPointer<CaptureArchive> m_archive;
    QPointer<DesktopIntegration> m_desktop;
    QWidget& m_window;
    std::vector<std::shared_ptr<QTemporaryDir>> m_handedOver;
};

} // namespace orvanthelix
