#pragma once

#include "share/ShareEndpoints.h"

#include <QUrl>

namespace orvanthelix {

// Whether the address is a public pCloud link: https on the default port
// without user information, on the short-link host with a single path
// segment, on a link host (or the web host) as "/publink/show?code=…", or on
// the web host as "/#page=publink&code=…".
bool isValidPCloudShareLink(const QUrl& url, const PCloudEndpoints& endpoints = builtInPCloudEndpoints());

} // namespace orvanthelix
