/*
 * Turns activation requests and refusal reasons into lines of bytes and back. Requests travel as
 * JSON, reasons as fixed words from one table that both directions search. Unusable input raises
 * no error: it reads as empty strings or as Unexplained.
 */
#include "services/ActivationMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace orvanthelix {

QByteArray ActivationMessage::toBytes() const
{
    // QJsonObject sorts its keys, and "command" comes before "path".
    const QJsonObject object{{QStringLiteral("command"), command}, {QStringLiteral("path"), path}};
    // Line feeds inside the strings are escaped, so the appended one can only mean the end.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

ActivationMessage ActivationMessage::fromBytes(const QByteArray& bytes)
{
    // A failed parse gives a null document, whose object is empty, so both lookups yield empty
    // strings.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    return {object.value(QLatin1String("command")).toString(), object.value(QLatin1String("path")).toString()};
}

namespace {

// Each word must fit kActivationRefusalLineLimit with its line feed; the longest,
// not-regular-file, takes 17 bytes.
constexpr std::array<std::pair<ActivationRefusal, const char*>, 9> kRefusalWords{{
    {ActivationRefusal::UnknownCommand, "unknown-command"},
    {ActivationRefusal::Busy, "busy"},
    {ActivationRefusal::EmptyPath, "empty-path"},
    {ActivationRefusal::RelativePath, "relative-path"},
    {ActivationRefusal::Missing, "missing"},
    {ActivationRefusal::LinkLoop, "link-loop"},
    {ActivationRefusal::Folder, "folder"},
    {ActivationRefusal::NotRegularFile, "not-regular-file"},
    {ActivationRefusal::Unreadable, "unreadable"},
}};

} // namespace

QByteArray activationRefusalLine(ActivationRefusal refusal)
{
    for (const auto& [known, word] : kRefusalWords) {
        if (known == refusal)
            return QByteArray(word) + '\n';
    }
    return {};
}

ActivationRefusal activationRefusalFromLine(const QByteArray& line)
{
    // Only one line feed is dropped; a carriage return before it would prevent a match.
    const QByteArray word = line.endsWith('\n') ? line.chopped(1) : line;
    for (const auto& [known, knownWord] : kRefusalWords) {
        if (word == knownWord)
            return known;
    }
    return ActivationRefusal::Unexplained;
}

} // namespace orvanthelix
