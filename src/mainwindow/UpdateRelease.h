#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The rules of the vendor's release addresses: where the newest release is
// asked for, which redirect names a release, where its checksum lies and how
// the checksum file reads.

namespace orvanthelix {

// The platform slug of the check address and the suffix of the installer's
// file name, e.g. ("windows-x64", "Windows-x64.exe"); both empty where the
// vendor offers no installer.
struct UpdatePlatformTarget {
    QString slug;
    QString installerSuffix;

    bool isEmpty() const { return slug.isEmpty() || installerSuffix.isEmpty(); }
};

// The vendor publishes installers for Windows only, so this system has no
// target: the update dialog then offers nothing and sends no request.
UpdatePlatformTarget updatePlatformTarget();

// Where the dialog looks for releases and which installer it wants.
struct UpdateSource {
    QUrl baseUrl; // https, a host and no path
    UpdatePlatformTarget target;

    // The vendor's web site (the base of its help pages) and this system's target.
    static UpdateSource standard();
};

// "/downloads/latest/<slug>" on the base address.
QUrl updateCheckUrl(const UpdateSource& source);

// The release version a check redirect names, or an empty text unless the
// resolved target is exactly the canonical release address
// "/downloads/releases/<v>/Orvanthelix-<v>-<suffix>" on the base address:
// another host, scheme or port, a query or fragment, another suffix or two
// different versions are refused.
QString releaseVersionFromRedirect(const QUrl& resolved, const UpdateSource& source);

// The installer's address with ".sha256" appended to its path.
QUrl checksumUrl(const QUrl& installerUrl);

// The 32-byte SHA-256 a checksum file publishes, in sha256sum's format
// (64 hexadecimal digits, optionally blanks or tabs, an optional "*" and a
// file name, which must then be installerName). Nothing when the text
// (surrounding white space trimmed) is over 4096 bytes or does not read so.
std::optional<QByteArray> publishedDigest(const QByteArray& text, const QString& installerName);

// The longest checksum file accepted.
inline constexpr qsizetype kChecksumByteLimit = 4096;

} // namespace orvanthelix
