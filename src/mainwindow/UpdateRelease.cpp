/*
 * Builds the release addresses and checks what comes back from them. A redirect is first matched
 * by pattern to get its version, then compared with an address rebuilt from that version, so the
 * pattern alone does not decide. The checksum text must be a single line, and a file name in it
 * must be the expected one.
 */
#include "mainwindow/UpdateRelease.h"

#include "app/ProductInfo.h"

#include <QRegularExpression>

namespace orvanthelix {

namespace {

const QRegularExpression& releasePathPattern()
{
    // The \1 makes the file name repeat the folder's version: 1.4.0/Orvanthelix-1.4.0-x matches,
    // 1.4.0/Orvanthelix-1.4.1-x does not.
    static const QRegularExpression pattern(
        QStringLiteral("^/downloads/releases/([1-9][0-9]{0,5}\\.[0-9]+\\.[0-9]+)/Orvanthelix-\\1-(.+)$"));
    return pattern;
}

const QRegularExpression& checksumLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([a-fA-F0-9]{64})(?:[ \\t]+\\*?([^\\r\\n]+))?$"));
    return pattern;
}

QUrl withPath(const QUrl& base, const QString& path)
{
    QUrl url = base;
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

} // namespace

UpdatePlatformTarget updatePlatformTarget()
{
    return UpdatePlatformTarget();
}

UpdateSource UpdateSource::standard()
{
    return UpdateSource{vendorWebsite(), updatePlatformTarget()};
}

QUrl updateCheckUrl(const UpdateSource& source)
{
    return withPath(source.baseUrl, QStringLiteral("/downloads/latest/") + source.target.slug);
}

QString releaseVersionFromRedirect(const QUrl& resolved, const UpdateSource& source)
{
    const QRegularExpressionMatch match = releasePathPattern().match(resolved.path(QUrl::FullyEncoded));
    // Group 2 holds at least one character, so a target with an empty suffix is refused here.
    if (!match.hasMatch() || match.captured(2) != source.target.installerSuffix)
        return QString();
    const QString version = match.captured(1);
    const QUrl canonical = withPath(source.baseUrl,
        QStringLiteral("/downloads/releases/%1/Orvanthelix-%1-%2").arg(version, source.target.installerSuffix));
    // Every component, so that only the vendor's own address is followed.
    return resolved == canonical ? version : QString();
}

QUrl checksumUrl(const QUrl& installerUrl)
{
    return withPath(installerUrl, installerUrl.path(QUrl::FullyDecoded) + QStringLiteral(".sha256"));
}

std::optional<QByteArray> publishedDigest(const QByteArray& text, const QString& installerName)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.size() > kChecksumByteLimit)
        return std::nullopt;
    const QRegularExpressionMatch match = checksumLinePattern().match(QString::fromLatin1(trimmed));
    if (!match.hasMatch())
        return std::nullopt;
    // A bare digest without a file name passes; a name that is present must match exactly.
    if (match.hasCaptured(2) && match.captured(2) != installerName)
        return std::nullopt;
    return QByteArray::fromHex(match.captured(1).toLatin1());
}

} // namespace orvanthelix
