/*
 * Turns the recording options into the text of a video's comment tag and back. The writer puts the
 * prefix before the JSON without checking it; the reader is the strict side, and a text that fails
 * one of its checks gives an empty object.
 */
#include "video/recording/RecordingOptionsComment.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLatin1StringView>

namespace orvanthelix {

namespace {

constexpr QLatin1StringView kPrefix("Orvanthelix recording options ");
constexpr qsizetype kMaximumCommentLength = 512;
constexpr const char* kOptionNames[] = {
    "cursor", "webcam", "systemAudio", "microphone", "clickHighlight", "shortcutOverlay"};

} // namespace

QString recordingOptionsComment(const QJsonObject& metadata)
{
    return kPrefix + QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
}

QJsonObject recordingOptionsFromComment(const QString& comment)
{
    if (comment.size() > kMaximumCommentLength || !comment.startsWith(kPrefix))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(comment.mid(kPrefix.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject options = document.object();
    // Six members here and, below, each of the six names present as a boolean: together they leave
    // no room for an unknown key.
    if (options.size() != qsizetype(std::size(kOptionNames)))
        return {};
    for (const char* name : kOptionNames) {
        if (!options.value(QLatin1StringView(name)).isBool())
            return {};
    }
    return options;
}

} // namespace orvanthelix
