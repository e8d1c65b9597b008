// The preview's output device on a private sound server with two sinks.

#include "support/PrivatePulseAudio.h"
#include "support/TestMain.h"

#include "VideoEditorFixture.h"

#include "app/SettingsKeys.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>

#include <algorithm>
#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Checks which sink the editor's QAudioOutput uses for a device id kept in QSettings. A private
// sound server, started once and shared by the cases, supplies the sinks, with the first as the
// default. A case stores an id before or after building its editor, and the output must follow at
// construction, on a device list change or on a reload. Where no sink has the stored id, the
// default is expected.
bool offers(const QByteArray& id)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    return std::any_of(outputs.begin(), outputs.end(), [&](const QAudioDevice& device) { return device.id() == id; });
}

} // namespace

class VideoEditorOutputDeviceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // A choice left over from the previous case would reach the next editor's constructor.
    void init() { clearSettings(); }

    void storedIdPicksItsDevice_data();
    void storedIdPicksItsDevice();
    void aDeviceThatAppearsLaterIsTakenWhenTheListChanges();
    void reloadingSwitchesToTheNewChoice();

private:
    // Before anything of the process talks to a sound server.
    std::unique_ptr<PrivatePulseAudio> m_server;
};

void VideoEditorOutputDeviceTest::initTestCase()
{
    m_server = std::make_unique<PrivatePulseAudio>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    // Waits for the sink to reach Qt's device list, because the cases look devices up there as
    // soon as they start.
    QTRY_VERIFY(offers(PrivatePulseAudio::kSecondSink));
    // The fallback rows name the first sink, which holds only while it is the default.
    QCOMPARE(QMediaDevices::defaultAudioOutput().id(), QByteArray(PrivatePulseAudio::kFirstSink));
}

void VideoEditorOutputDeviceTest::storedIdPicksItsDevice_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("device");
    QTest::newRow("the second sink") << QVariant(QByteArray(PrivatePulseAudio::kSecondSink))
                                     << QByteArray(PrivatePulseAudio::kSecondSink);
    // The same id as a QString instead of bytes: the type of the stored value must not matter.
    QTest::newRow("stored as text") << QVariant(QString::fromLatin1(PrivatePulseAudio::kSecondSink))
                                    << QByteArray(PrivatePulseAudio::kSecondSink);
    QTest::newRow("an unknown id") << QVariant(QByteArray("orvanthelixGone")) << QByteArray(PrivatePulseAudio::kFirstSink);
    // Ids match exactly, so a difference in case counts as an unknown id.
    QTest::newRow("the id differs in case") << QVariant(QByteArray("ORVANTHELIXSECOND"))
                                            << QByteArray(PrivatePulseAudio::kFirstSink);
    QTest::newRow("nothing stored") << QVariant() << QByteArray(PrivatePulseAudio::kFirstSink);
}

void VideoEditorOutputDeviceTest::storedIdPicksItsDevice()
{
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, device);
    // The invalid variant of the last row is not written, so the key is really absent.
    if (stored.isValid())
        QSettings().setValue(settingKeys::audioOutputDevice, stored);
    VideoEditor editor;
    QCOMPARE(editor.findChild<QAudioOutput*>()->device().id(), device);
}

void VideoEditorOutputDeviceTest::aDeviceThatAppearsLaterIsTakenWhenTheListChanges()
{
    const QByteArray later("orvanthelixLater");
    QSettings().setValue(settingKeys::audioOutputDevice, later);
    VideoEditor editor;
    auto* output = editor.findChild<QAudioOutput*>();
    // The stored id matches no sink yet, so the default stands in.
    QCOMPARE(output->device().id(), QByteArray(PrivatePulseAudio::kFirstSink));

    QVERIFY(m_server->addNullSink(QString::fromLatin1(later)));
    // The sink must be in Qt's list before the signal below makes the editor look again.
    QTRY_VERIFY(offers(later));
    // Qt 6.4 does not announce a sink added later itself.
    Q_EMIT editor.findChild<QMediaDevices*>()->audioOutputsChanged();
    // No waiting here: the switch has to be done when the emit returns.
    QCOMPARE(output->device().id(), later);
}

void VideoEditorOutputDeviceTest::reloadingSwitchesToTheNewChoice()
{
    VideoEditor editor;
    // Fetched once and used after both reloads, so the editor must keep this object and change
    // only its device.
    auto* output = editor.findChild<QAudioOutput*>();
    QCOMPARE(output->device().id(), QByteArray(PrivatePulseAudio::kFirstSink));
    QSettings().setValue(settingKeys::audioOutputDevice, QByteArray(PrivatePulseAudio::kSecondSink));
    editor.reloadPreferences();
    QCOMPARE(output->device().id(), QByteArray(PrivatePulseAudio::kSecondSink));
    // Back to the default when the choice is cleared.
    QSettings().remove(settingKeys::audioOutputDevice);
    editor.reloadPreferences();
    QCOMPARE(output->device().id(), QByteArray(PrivatePulseAudio::kFirstSink));
}

ORVANTHELIX_TEST_MAIN(VideoEditorOutputDeviceTest)
#include "tst_video_editor_output_device.moc"
