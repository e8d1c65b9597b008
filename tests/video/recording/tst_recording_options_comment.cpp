/*
 * Checks the comment text in which the six recording switches are written and read back. The
 * output of recordingOptionsComment() is compared with exact text and then passed to
 * recordingOptionsFromComment(), which must return the same object. A table of hand-written
 * comments marks the limits of the reader: the exact prefix, at most 512 characters in all, and
 * one JSON object holding just the six boolean members. A refused comment comes back as an empty
 * object.
 */
#include "support/TestMain.h"

#include "video/recording/RecordingOptionsComment.h"

#include <QJsonObject>
#include <QTest>

using namespace orvanthelix;

namespace {

const QString kPrefix = QStringLiteral("Orvanthelix recording options ");
// The members are deliberately not in the order of their names here, so the accepted rows also
// show that the reader takes them in another order than the writer's.
const QString kSixOptions = QStringLiteral(R"({"cursor":true,"webcam":false,"systemAudio":true,"microphone":false,)"
                                           R"("clickHighlight":true,"shortcutOverlay":false})");

QJsonObject sixOptions()
{
    return {{"cursor", true}, {"webcam", false}, {"systemAudio", true}, {"microphone", false},
        {"clickHighlight", true}, {"shortcutOverlay", false}};
}

// The six options with blanks after the opening brace, length characters in all.
QString paddedTo(qsizetype length)
{
    QString json = kSixOptions;
    // The prefix has 30 characters and the JSON 114, so a length of 512 takes 368 blanks and 513
    // takes 369. Blanks after the brace are valid JSON, which leaves the length as the sole
    // difference between the two rows.
    json.insert(1, QString(length - kPrefix.size() - kSixOptions.size(), QLatin1Char(' ')));
    return kPrefix + json;
}

} // namespace

class RecordingOptionsCommentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesThePrefixAndCompactJson();
    void readsBack_data();
    void readsBack();
};

void RecordingOptionsCommentTest::writesThePrefixAndCompactJson()
{
    // Qt writes the members in the order of their names.
    QCOMPARE(recordingOptionsComment(sixOptions()),
        kPrefix
            + QStringLiteral(R"({"clickHighlight":true,"cursor":true,"microphone":false,"shortcutOverlay":false,)"
                             R"("systemAudio":true,"webcam":false})"));
    QCOMPARE(recordingOptionsComment({}), kPrefix + QStringLiteral("{}"));
    // QJsonObject compares names and values, so the order in which sixOptions() lists them plays
    // no part.
    QCOMPARE(recordingOptionsFromComment(recordingOptionsComment(sixOptions())), sixOptions());
}

void RecordingOptionsCommentTest::readsBack_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("compact") << kPrefix + kSixOptions << true;
    QTest::addRow("blanks inside the JSON")
        << kPrefix + QStringLiteral(R"({ "cursor" : true , "webcam": false, "systemAudio": true, )"
                                    R"("microphone": false, "clickHighlight": true, "shortcutOverlay": false })")
        << true;
    QTest::addRow("512 characters") << paddedTo(512) << true;
    QTest::addRow("513 characters") << paddedTo(513) << false;
    QTest::addRow("a seventh member")
        << kPrefix + QStringLiteral(R"({"cursor":true,"webcam":false,"systemAudio":true,"microphone":false,)"
                                    R"("clickHighlight":true,"shortcutOverlay":false,"extra":true})")
        << false;
    QTest::addRow("a member missing")
        << kPrefix + QStringLiteral(R"({"cursor":true,"webcam":false,"systemAudio":true,"microphone":false,)"
                                    R"("clickHighlight":true})")
        << false;
    QTest::addRow("a number for a boolean")
        << kPrefix + QStringLiteral(R"({"cursor":1,"webcam":false,"systemAudio":true,"microphone":false,)"
                                    R"("clickHighlight":true,"shortcutOverlay":false})")
        << false;
    // The count is still six, but names match by case: "Cursor" is unknown and "cursor" is
    // missing.
    QTest::addRow("a wrong member name")
        << kPrefix + QStringLiteral(R"({"Cursor":true,"webcam":false,"systemAudio":true,"microphone":false,)"
                                    R"("clickHighlight":true,"shortcutOverlay":false})")
        << false;
    QTest::addRow("prefix in other case") << QStringLiteral("orvanthelix Recording Options ") + kSixOptions << false;
    QTest::addRow("prefix without its blank") << kPrefix.trimmed() + kSixOptions << false;
    QTest::addRow("empty object") << kPrefix + QStringLiteral("{}") << false;
    QTest::addRow("an array") << kPrefix + QLatin1Char('[') + kSixOptions + QLatin1Char(']') << false;
    // chopped(1) takes off the closing brace.
    QTest::addRow("broken JSON") << kPrefix + kSixOptions.chopped(1) << false;
    QTest::addRow("text after the object") << kPrefix + kSixOptions + QStringLiteral(" x") << false;
    QTest::addRow("empty") << QString() << false;
}

void RecordingOptionsCommentTest::readsBack()
{
    QFETCH(QString, comment);
    QFETCH(bool, accepted);
    // Refusal has no separate error value, so the expected result of a refused row is the empty
    // object.
    QCOMPARE(recordingOptionsFromComment(comment), accepted ? sixOptions() : QJsonObject());
}

ORVANTHELIX_TEST_MAIN(RecordingOptionsCommentTest)
#include "tst_recording_options_comment.moc"
