/*
 * Drives the pinning flow with a stub host, which answers the flow's questions and records its
 * status messages, and a fake desktop that counts keep-above calls and can be made to fail them.
 * The desktop, document and host are rebuilt before each test, so a test changes just the
 * condition it is about. Windows are counted through the flow's own list and through a scan of the
 * application's top-level widgets, which works without a flow. The last test goes through the
 * whole editor window instead.
 */
#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "mainwindow/ImagePinning.h"
#include "mainwindow/PinnedImageWindow.h"
#include "platform/windows/WindowsDesktop.h"
#include "support/DesktopFixture.h"
#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

using namespace orvanthelix;
using os::FakeCall;

namespace {

// The defaults describe a host that lets a pin through, so assigning a fresh PinHost clears
// whatever the previous test had set.
struct PinHost final : ImagePinning::Host {
    bool busy = false;
    bool video = false;
    bool archiveView = false;
    bool commits = true;
    QList<QPair<QString, int>> statuses;

    bool isBusy() const override { return busy; }
    bool isVideoMode() const override { return video; }
    bool isArchiveViewActive() const override { return archiveView; }
    bool commitPendingEdits() override { return commits; }
    void showStatus(const QString& message, int timeoutMs) override { statuses.append({message, timeoutMs}); }
};

// Matches by object name and so needs no ImagePinning, which lets cleanup() and the lifetime tests
// call it after the flow is gone. The pointers are not owning.
QList<QWidget*> pinnedTopLevels()
{
    QList<QWidget*> pinned;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("pinnedImageWindow"))
            pinned.append(widget);
    }
    return pinned;
}

const QString kRefusal
    = QStringLiteral("Das angeheftete Fenster kann auf diesem Desktop nicht im Vordergrund gehalten werden.");

} // namespace

class ImagePinningTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The failure signal carries a QWidget* that the spy stores in a QVariant, so the type has to
    // be known to the meta-type system.
    void initTestCase() { qRegisterMetaType<QWidget*>(); }
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void showsTheRenderedDocumentAndKeepsItAbove();
    void aFailedRenderingOpensNothing();
    void anUnconfirmedPinIsMarked();
    void openWindowsDieWithTheFlow();
    void theEditorOffersPinning();

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<windows::WindowsDesktop> m_integration;
    std::unique_ptr<Document> m_document;
    PinHost m_host;
};

void ImagePinningTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_integration = std::make_unique<windows::WindowsDesktop>();
    m_document = std::make_unique<Document>();
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QVERIFY(m_document->setImage(image));
    // The blue rectangle makes the rendered document differ from the plain white image, so a
    // window showing the bare image would fail the pixel comparison.
    Annotation box;
    box.kind = AnnotationRectangle;
    box.bounds = QRectF(20, 20, 120, 80);
    box.fill = QColor(Qt::blue);
    box.opacity = 1;
    m_document->addObject(box);
    m_host = PinHost();
}

void ImagePinningTest::cleanup()
{
    // Leftover windows go first, while the integration they were pinned through still exists.
    qDeleteAll(pinnedTopLevels());
    m_integration.reset();
}

void ImagePinningTest::refusals_data()
{
    QTest::addColumn<QString>("refusal");
    // The row name is also the data value, and refusals() derives its condition from it: "busy"
    // sets only m_host.busy, while commits stays true for every row but "pending edits".
    for (const char* row : {"busy", "no image", "video", "archive view", "modal dialog", "pending edits"})
        QTest::addRow("%s", row) << QString::fromLatin1(row);
}

void ImagePinningTest::refusals()
{
    QFETCH(QString, refusal);
    m_host.busy = refusal == QLatin1String("busy");
    m_host.video = refusal == QLatin1String("video");
    m_host.archiveView = refusal == QLatin1String("archive view");
    m_host.commits = refusal != QLatin1String("pending edits");
    // The document must be replaced before the flow is built from *m_document, since this
    // assignment destroys the old one.
    if (refusal == QLatin1String("no image"))
        m_document = std::make_unique<Document>();
    QDialog dialog;
    if (refusal == QLatin1String("modal dialog")) {
        dialog.setModal(true);
        dialog.show();
        // Proves that the dialog really counts as modal; otherwise the row would test nothing.
        QVERIFY(QApplication::activeModalWidget());
    }
    ImagePinning refusing(m_host, *m_document, m_integration.get(), nullptr);
    refusing.pinImage();
    QVERIFY(refusing.pinnedWindows().isEmpty());
    QVERIFY(pinnedTopLevels().isEmpty());
    QCOMPARE(m_desktop->callCount(FakeCall::KeepAbove), 0);
    QVERIFY(m_host.statuses.isEmpty());
}

void ImagePinningTest::showsTheRenderedDocumentAndKeepsItAbove()
{
    ImagePinning pinning(m_host, *m_document, m_integration.get(), nullptr);
    QSignalSpy failed(m_integration.get(), &DesktopIntegration::windowPinningFailed);
    pinning.pinImage();
    QCOMPARE(pinning.pinnedWindows().size(), 1);
    PinnedImageWindow* pinned = pinning.pinnedWindows().first();
    QVERIFY(pinned->isVisible());
    QCOMPARE(m_desktop->callCount(FakeCall::KeepAbove), 1);
    QVERIFY(m_desktop->state().surfaces.value(pinned->winId()).above);
    // Both sides are brought to one format, because images of different formats compare as
    // unequal.
    QCOMPARE(pinned->grab().toImage().convertToFormat(QImage::Format_RGB32),
        renderDocument(m_document->state()).convertToFormat(QImage::Format_RGB32));

    // A second one; a closed one leaves the list.
    pinning.pinImage();
    QCOMPARE(pinning.pinnedWindows().size(), 2);
    QPointer<PinnedImageWindow> first = pinned;
    first->close();
    // Deferred deletion would normally wait for the event loop; sending it here lets the next line
    // check that closing destroys the window and does not just hide it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(pinning.pinnedWindows().size(), 1);
    // A refusal is reported from the event loop, so the loop has to run before a count of zero
    // means anything.
    QTest::qWait(10);
    QCOMPARE(failed.size(), 0);
    QVERIFY(m_host.statuses.isEmpty());
}

void ImagePinningTest::aFailedRenderingOpensNothing()
{
    // The last argument replaces the renderer. A null image means failure, and the text left in
    // *error becomes the status message, shown for 6000 ms.
    ImagePinning pinning(m_host, *m_document, m_integration.get(), nullptr, [](const DocumentState&, QString* error) {
        *error = QStringLiteral("Nicht darstellbar.");
        return QImage();
    });
    pinning.pinImage();
    QVERIFY(pinnedTopLevels().isEmpty());
    QCOMPARE(m_host.statuses, (QList<QPair<QString, int>>{{QStringLiteral("Nicht darstellbar."), 6000}}));
    QCOMPARE(m_desktop->callCount(FakeCall::KeepAbove), 0);
}

void ImagePinningTest::anUnconfirmedPinIsMarked()
{
    m_desktop->setFailing(FakeCall::KeepAbove, true);
    ImagePinning pinning(m_host, *m_document, m_integration.get(), nullptr);
    QSignalSpy failed(m_integration.get(), &DesktopIntegration::windowPinningFailed);
    pinning.pinImage();
    QCOMPARE(failed.size(), 0); // from the event loop
    QTRY_COMPARE(failed.size(), 1);
    // value(0) yields a null pointer for an empty list, where first() would assert, so the check
    // below can report it.
    PinnedImageWindow* pinned = pinning.pinnedWindows().value(0);
    QVERIFY(pinned);
    QCOMPARE(failed.first().at(0).value<QWidget*>(), pinned);
    QCOMPARE(m_desktop->callCount(FakeCall::KeepAbove), 1);
    QCOMPARE(pinned->windowTitle(), QStringLiteral("Vordergrund konnte nicht bestätigt werden · Orvanthelix"));
    QCOMPARE(pinned->toolTip(), kRefusal);
    QCOMPARE(m_host.statuses, (QList<QPair<QString, int>>{{kRefusal, 6000}}));
}

void ImagePinningTest::openWindowsDieWithTheFlow()
{
    auto pinning = std::make_unique<ImagePinning>(m_host, *m_document, m_integration.get(), nullptr);
    pinning->pinImage();
    pinning->pinImage();
    QCOMPARE(pinnedTopLevels().size(), 2);
    // No events are processed between this and the check, so the windows must be deleted at once
    // and not through deleteLater().
    pinning.reset();
    QVERIFY(pinnedTopLevels().isEmpty());
}

void ImagePinningTest::theEditorOffersPinning()
{
    {
        test::WindowFixture fixture;
        QAction* pin = fixture.action(QStringLiteral("Screenshot anheften"));
        QVERIFY(pin);
        QVERIFY(!pin->isEnabled()); // no image yet
        QVERIFY(fixture.loadImage());
        QTRY_VERIFY(pin->isEnabled());
        pin->trigger();
        QCOMPARE(pinnedTopLevels().size(), 1);
    }
    QVERIFY(pinnedTopLevels().isEmpty()); // gone with the editor
}

ORVANTHELIX_TEST_MAIN(ImagePinningTest)
#include "tst_image_pinning.moc"
