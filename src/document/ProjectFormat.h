#pragma once

#include "document/ImageBudget.h"

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

// The names and budgets of the project file (".orvanthelix"): a ZIP container
// with "document.json" and PNG members, shared by the reader and the writer.

namespace orvanthelix {

inline constexpr QLatin1StringView projectFormatName("orvanthelix");
inline constexpr QLatin1StringView projectFormerFormatName("pellumbra"); // read like the current name
inline constexpr int projectFormatVersion = 1;

inline constexpr QLatin1StringView projectDocumentMember("document.json");
inline constexpr QLatin1StringView projectOriginalMember("raster/original.png");
inline constexpr QLatin1StringView projectBackgroundMember("raster/background.png");
inline constexpr QLatin1StringView projectPreviewMember("preview.png"); // accepted, never kept

inline constexpr qint64 maxProjectFileBytes = 536'870'912;   // 512 MiB, the whole file
inline constexpr qint64 maxProjectDataBytes = maxImageBytes; // 256 MiB, all members and each one
inline constexpr qint64 maxDocumentJsonBytes = 8'388'608;    // 8 MiB
// All members together unpack to at most this many times the file size, plus the allowance.
inline constexpr qint64 projectUnpackRatio = 200;
inline constexpr qint64 projectUnpackAllowance = 1'048'576;
inline constexpr int projectZipBlockBytes = 65'536;

// "raster/objects/<position>.png": the image of the image object at that
// position of "annotations", counted from 0.
QString projectObjectMember(qsizetype position);
// A name of that form with a position of 0..9999 written without leading zeros.
bool isProjectObjectMember(const QString& name);

} // namespace orvanthelix
