#pragma once

#include <QByteArray>
#include <QJsonObject>

class QIODevice;

namespace orvanthelix {

// The object as compact JSON text, keys in alphabetical order: the form the
// archive files are written and measured in and every one-line record is
// printed in.
QByteArray compactJson(const QJsonObject& object);

// One record line: compactJson(object) and a newline, written in one piece to
// device and flushed at once, so a reader of the stream sees whole lines as
// they happen. False when the device took fewer bytes.
bool writeJsonLine(QIODevice& device, const QJsonObject& object);

// The process's standard error and standard output as devices for writeJsonLine.
QIODevice& standardErrorDevice();
QIODevice& standardOutputDevice();

} // namespace orvanthelix
