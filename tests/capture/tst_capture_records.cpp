/*
 * Checks the plain records of the capture service and the parts of its base class that need no
 * real capture backend. A stub service with empty overrides stands in for a backend, so the tests
 * drive its signals and its permission callback themselves. The records are checked in their
 * default state, then sent from a worker thread through queued calls and read back from signal
 * spies.
 */
#include "support/TestMain.h"

#include "capture/CaptureService.h"

#include <QSignalSpy>
#include <QThread>

using namespace orvanthelix;

namespace {

// The least service that lets the base class be exercised.
class RecordingService final : public CaptureService {
    Q_OBJECT

public:
    using CaptureService::CaptureService;

    // The overrides do nothing, so a signal seen by a test comes from the test's own invocation
    // and not from a capture.
    CaptureCapabilities capabilities() const override { return {}; }
    void refreshCapabilities() override {}
    void capture(const CaptureRequest&) override {}
    void cancel(const QString&) override {}
    bool isRecordingVideo() const override { return false; }

    // An unset permission counts as allowed; the check before the call also keeps an empty
    // function from being invoked.
    bool videoMayStart() const { return !videoPermission || videoPermission(); }
};

} // namespace

class CaptureRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsAreTheUnansweredState()
    {
        // A record that nobody fills in reads as a failure without a stated reason, so a forgotten
        // answer cannot pass for success.
        const CaptureOutcome outcome;
        QCOMPARE(outcome.status, int(OutcomeStatus::Failed));
        QCOMPARE(outcome.reason, int(OutcomeReason::Unspecified));
        QCOMPARE(outcome.destination, int(CaptureDestination::Editor));
        QVERIFY(outcome.image.isNull());
        QVERIFY(!outcome.capturedAt.isValid());
        QVERIFY(!outcome.color.isValid());
        QVERIFY(!outcome.measuredSize.isValid());

        const CaptureCapabilities capabilities;
        for (const int availability : {capabilities.systemPicker, capabilities.windowOrRegion, capabilities.region,
                                       capabilities.colorPicker, capabilities.selectionTools})
            QCOMPARE(availability, int(CaptureAvailability::Unknown));

        const CaptureRequest request;
        QVERIFY(request.id.isEmpty());
        QCOMPARE(request.mode, 0);
        QVERIFY(request.detectApplication);
        QVERIFY(request.detectWebsite);
        QVERIFY(!request.requestedAt.isValid());
        QVERIFY(!request.gameCapture);
    }

    // The records travel through queued signals from worker threads.
    void signalsCarryTheRecordsAcrossThreads()
    {
        RecordingService service;
        QSignalSpy completed(&service, &CaptureService::completed);
        QSignalSpy capabilities(&service, &CaptureService::capabilitiesChanged);
        QThread worker;
        QObject sender;
        sender.moveToThread(&worker);
        worker.start();

        CaptureOutcome outcome;
        outcome.status = int(OutcomeStatus::Completed);
        outcome.reason = int(OutcomeReason::None);
        outcome.image = QImage(3, 2, QImage::Format_RGB32);
        outcome.measuredSize = QSize(3, 2);
        outcome.destination = int(CaptureDestination::Clipboard);
        CaptureCapabilities offered;
        offered.platform = QStringLiteral("linux");
        offered.region = int(CaptureAvailability::Available);
        // The sender lives in the worker thread, so this lambda runs there; outcome and offered
        // are captured by value and do not depend on this function's variables.
        QMetaObject::invokeMethod(&sender, [&service, outcome, offered] {
            // A queued call by name has to copy its arguments through their meta types, so it
            // fails if a record type is not known to the meta-object system.
            QMetaObject::invokeMethod(&service, "completed", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("r1")), Q_ARG(orvanthelix::CaptureOutcome, outcome));
            QMetaObject::invokeMethod(&service, "capabilitiesChanged", Qt::QueuedConnection,
                                      Q_ARG(orvanthelix::CaptureCapabilities, offered));
        });
        QVERIFY(completed.wait());
        // The wait above covers the first signal; the second is posted separately and may still be
        // on its way.
        QTRY_COMPARE(capabilities.size(), 1);
        // The thread must have finished before the QThread object is destroyed at the end of the
        // scope, and quitting alone does not wait for that.
        worker.quit();
        worker.wait();

        QCOMPARE(completed.at(0).at(0).toString(), QStringLiteral("r1"));
        const auto received = completed.at(0).at(1).value<CaptureOutcome>();
        QCOMPARE(received.status, int(OutcomeStatus::Completed));
        QCOMPARE(received.image.size(), QSize(3, 2));
        QCOMPARE(received.destination, int(CaptureDestination::Clipboard));
        const auto receivedCapabilities = capabilities.at(0).at(0).value<CaptureCapabilities>();
        QCOMPARE(receivedCapabilities.platform, QStringLiteral("linux"));
        QCOMPARE(receivedCapabilities.region, int(CaptureAvailability::Available));
        QVERIFY(QMetaType::fromName("orvanthelix::CaptureDestination").isValid());
    }

    void videoPermissionIsReplacedAndCleared()
    {
        RecordingService service;
        QVERIFY(service.videoMayStart());
        service.setVideoPermission([] { return false; });
        QVERIFY(!service.videoMayStart());
        // An empty function removes the refusal set above and brings back the default of allowing
        // video.
        service.setVideoPermission({});
        QVERIFY(service.videoMayStart());
    }
};

ORVANTHELIX_TEST_MAIN(CaptureRecordsTest)
#include "tst_capture_records.moc"
