// The stored preferences the editor follows, read from isolated settings,
// on a machine without a sound server.

#include "support/TestMain.h"

#include "VideoEditorFixture.h"

#include "app/SettingsKeys.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLabel>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QToolButton>

using namespace orvanthelix;
using namespace orvanthelix::test;

class VideoEditorPreferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every row starts with empty settings; otherwise the "missing" row would find the value of an
    // earlier one.
    void init() { clearSettings(); }

    void audioLaneFollowsOnlyATrueValue_data();
    void audioLaneFollowsOnlyATrueValue();
    void reloadingFollowsAChangedPreference();
    void withoutASoundServerTheDefaultStaysSilently();
};

void VideoEditorPreferencesTest::audioLaneFollowsOnlyATrueValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");
    // An invalid QVariant stands for a key that was never written.
    QTest::newRow("missing") << QVariant() << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
    // The text has to match exactly: "true" counts, "True" doesn't, and neither does the number 1,
    // although QVariant would convert both to true.
    QTest::newRow("text True") << QVariant(QStringLiteral("True")) << false;
    QTest::newRow("number 1") << QVariant(1) << false;
    QTest::newRow("false") << QVariant(false) << false;
}

void VideoEditorPreferencesTest::audioLaneFollowsOnlyATrueValue()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    // Stored before the editor is built, because the editor reads the preference in its
    // constructor.
    if (stored.isValid())
        QSettings().setValue(settingKeys::videoAudioTrackVisible, stored);
    VideoEditor editor;
    auto* toggle = named<QToolButton>(editor, "videoAudioTrackToggle");
    QCOMPARE(toggle->isChecked(), shown);
    QCOMPARE(toggle->toolTip(), shown ? QStringLiteral("Audiospur ausblenden") : QStringLiteral("Audiospur einblenden"));
    QCOMPARE(toggle->accessibleName(), toggle->toolTip());
}

void VideoEditorPreferencesTest::reloadingFollowsAChangedPreference()
{
    VideoEditor editor;
    auto* toggle = named<QToolButton>(editor, "videoAudioTrackToggle");
    QSignalSpy toggled(toggle, &QToolButton::toggled);
    QSettings().setValue(settingKeys::videoAudioTrackVisible, true);
    // Writing the setting alone changes nothing; the editor looks again when told to reload. A
    // checkable button normally emits toggled when its state is set, so the spy also shows that
    // the reload keeps this quiet.
    QVERIFY(!toggle->isChecked());
    editor.reloadPreferences();
    QVERIFY(toggle->isChecked());
    // Showing the stored state is no request to change it.
    QCOMPARE(toggled.count(), 0);
}

void VideoEditorPreferencesTest::withoutASoundServerTheDefaultStaysSilently()
{
    // Names a device that doesn't exist here, so the editor has to fall back to the default.
    QSettings().setValue(settingKeys::audioOutputDevice, QByteArray("orvanthelixSecond"));
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);
    auto* output = editor.findChild<QAudioOutput*>();
    // A condition of the test: on a machine with sound devices it fails here.
    QVERIFY(QMediaDevices::audioOutputs().isEmpty());
    QVERIFY(output->device().isNull());
    QCOMPARE(output->device(), QMediaDevices::defaultAudioOutput());
    // Emitted by hand, as no device can come or go. Neither this nor the reload may turn the
    // missing device into a notice or an error.
    Q_EMIT editor.findChild<QMediaDevices*>()->audioOutputsChanged();
    editor.reloadPreferences();
    QVERIFY(output->device().isNull());
    QVERIFY(!named<QLabel>(editor, "videoNotice")->isVisible());
    QCOMPARE(failed.count(), 0);
}

ORVANTHELIX_TEST_MAIN(VideoEditorPreferencesTest)
#include "tst_video_editor_preferences.moc"
