#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QCheckBox;
class QImage;
class QTimer;

namespace orvanthelix {

class DesktopIntegration;
class Document;

// The editor window's clipboard: what the window copies (through the desktop
// integration when there is one), the finished image copied on command and,
// with "Bild automatisch kopieren" on, 180 ms after the last of a burst of
// changes; and the generation counter that tells a late result (a picked
// value, a recognised text) that other content reached the clipboard since it
// started. A hold keeps the automatic copy off the clipboard until the
// document changes.
class AutomaticClipboard : public QObject {
    Q_OBJECT

public:
    // What the clipboard asks of the window.
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual bool isClosing() const = 0;
        virtual int documentRevision() const = 0;
        virtual bool commitPendingEdits() = 0;
        virtual void cancelTextRecognition() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;

    protected:
        ~Host() = default;
    };

    // automatic is the window's "Bild automatisch kopieren" box.
    AutomaticClipboard(Host& host, const Document& document, DesktopIntegration* desktop, QCheckBox* automatic,
        QObject* parent);

    // Every later change of the system clipboard advances the generation
    // while makesResultsStale says a result is on its way.
    void watchSystemClipboard(std::function<bool()> makesResultsStale);
    // The box takes the stored setting; from then on it stores each change.
    void restoreSetting();

    void copyText(const QString& text);
    void copyImage(const QImage& image);
    // Something other than the automatic image went to the clipboard: the
    // automatic copy leaves it there until the document changes.
    void holdClipboard();
    // The document changed: nothing on the clipboard is the window's newest
    // image any more, and a hold ends.
    void releaseHold();
    quint64 generation() const { return m_generation; }

    void copyFinishedImage();
    void scheduleAutomaticClipboard();
    void updateAutomaticClipboard();
    // No automatic copy is due any more.
    void stop();

private:
    void storeAutoClipboard(bool on);

    Host& m_host;
    const Document& m_document;
    QPointer<DesktopIntegration> m_desktop;
    QCheckBox* m_automatic;
    QTimer* m_timer;
    // Advanced whenever other content reaches the clipboard; the automatic
    // copy leaves the clipboard alone while the hold revision is current.
    quint64 m_generation = 0;
    int m_holdRevision = -1;
    bool m_running = false;
};

} // namespace orvanthelix
