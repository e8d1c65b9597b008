#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QString>

namespace orvanthelix::test {

// An answer of ffprobe to mediaInfoProbeArguments for an MP4 with one picture
// at 30 frames per second and, when asked, one sound stream.
inline QByteArray mp4ProbeAnswer(QSize size, double seconds, bool audio)
{
    const QString duration = QString::number(seconds, 'f', 6);
    QJsonArray streams{QJsonObject{{"index", 0}, {"codec_type", "video"}, {"width", size.width()},
        {"height", size.height()}, {"avg_frame_rate", "30/1"}, {"r_frame_rate", "30/1"}, {"start_time", "0.000000"},
        {"duration", duration}}};
    if (audio) {
        streams.append(
            QJsonObject{{"index", 1}, {"codec_type", "audio"}, {"start_time", "0.000000"}, {"duration", duration}});
    }
    return QJsonDocument(QJsonObject{{"streams", streams}, {"format", QJsonObject{{"duration", duration}}}}).toJson();
}

} // namespace orvanthelix::test
